// Loads Orvelline.ini into the two settings, or writes it with the defaults; and reads it again
// while the game runs.

#include "plugin/settings.h"

#include "DKUtil/Config.h"
#include "DKUtil/Logger.h"
#include "diag/report.h"
#include "plugin/follow.h"
#include "plugin/names.h"

#include <atomic>
#include <exception>
#include <string>

namespace settings
{
	namespace
	{
		// Created after the two settings and destroyed before them, so the table's views of
		// their keys stay valid for its whole life.
		DKUtil::Config::SettingsFile& settings_file()
		{
			static DKUtil::Config::SettingsFile file(plugin::names::settings_file);
			return file;
		}

		// The reports' details in one log line.
		std::string one_line(const std::vector<std::string>& details)
		{
			std::string line;
			for (const auto& detail : details) {
				if (!line.empty())
					line += " | ";
				for (const char c : detail) {
					if (c == '\n')
						line += " | ";
					else
						line += c;
				}
			}
			return line;
		}

		// Rare, at most once a second: built for size, which keeps the DLL small.
		[[gnu::cold]] void read_again()
		{
			auto& file = settings_file();
			// A key the new file lacks gets its default, as at start: the file means what it would
			// mean at the next start. Both values are kept when anything in it is wrong.
			Boolean staged[] = { { registered[0].setting.key(), registered[0].setting.section() },
				{ registered[1].setting.key(), registered[1].setting.section() } };
			SettingsTable staging;
			for (std::size_t i = 0; i < registered.size(); ++i)
				DKUtil::Config::detail::register_setting(staging, staged[i], registered[i].default_value);

			const auto result = file.ReadIfChanged(staging);
			using Outcome = DKUtil::Config::SettingsFile::Reread::Outcome;
			if (result.outcome == Outcome::read) {
				for (std::size_t i = 0; i < registered.size(); ++i)
					registered[i].setting.set_value(staged[i].value());
				publish();
				logs::info("{} read again: {} = {}, {} = {}", file.file_name(), registered[0].setting.key(),
					registered[0].setting.value(), registered[1].setting.key(), registered[1].setting.value());
			} else if (result.outcome == Outcome::refused && !result.problems.empty()) {
				logs::warn(
					"{} changed, but the previous settings stay: {}", file.file_name(), one_line(result.problems));
			}
		}
	}

	void load_settings()
	{
		// The parser reports its own failures; this catches what is left, such as running out
		// of memory, which must not reach the host. The settings then keep their defaults.
		try {
			auto& file = settings_file();
			for (const auto& entry : registered)
				file.register_setting(entry.setting, entry.default_value);
			file.Load();
			publish();
			// A little over a second: the count may lag real time by a tick or, under Wine, by
			// the 16 ms or so between its updates, and the file is looked at no more than once a
			// second.
			detail::last_look.store(win::ticks());
			detail::look_interval.store(win::ticks_in(1050));
		} catch (const std::exception& e) {
			report_error(std::string("Loading settings failed!\n") + e.what());
		}
	}

	void look_at_file() noexcept
	{
		// One reader at a time; the others go on with the current values instead of waiting.
		static std::atomic_flag reading;
		if (reading.test_and_set(std::memory_order_acquire))
			return;
		// Read anew: another thread may have looked since this one read the clock.
		const auto now = win::ticks();
		if (look_due(now)) {
			detail::last_look.store(now, std::memory_order_relaxed);
			try {
				read_again();
			} catch (...) {
				// Out of memory, mostly: the values stay, and the next change is read again.
			}
		}
		reading.clear(std::memory_order_release);
	}
}
