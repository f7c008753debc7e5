// Loads Orvelline.ini into the two settings, or writes it with the defaults; and reads it again
// while the game runs.

#include "plugin/settings.h"
#include "win/cold.h"

#include "DKUtil/Config.h"
#include "DKUtil/Logger.h"
#include "diag/report.h"
#include "plugin/follow.h"
#include "plugin/names.h"
#include "unread_lines.h"

#include <array>
#include <atomic>
#include <exception>
#include <string>
#include <utility>
#include <vector>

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

		// Settings of the same keys and sections as the registered ones, for a reading whose
		// values are kept only when all of them are good.
		template <std::size_t... I> std::array<Boolean, sizeof...(I)> staged_copies(std::index_sequence<I...>)
		{
			return { Boolean{ registered[I].setting.key(), registered[I].setting.section() }... };
		}

		ORV_COLD void read_again()
		{
			auto& file = settings_file();
			// A key the new file lacks gets its default, as at start: the file means what it would
			// mean at the next start. Both values are kept when anything in it is wrong.
			auto staged = staged_copies(std::make_index_sequence<registered.size()>());
			SettingsTable staging;
			for (std::size_t i = 0; i < registered.size(); ++i)
				DKUtil::Config::detail::register_setting(staging, staged[i], registered[i].default_value);

			const auto result = file.ReadIfChanged(staging);
			using Outcome = DKUtil::Config::SettingsFile::Reread::Outcome;
			switch (result.outcome) {
			case Outcome::read: {
				std::string values;
				for (std::size_t i = 0; i < registered.size(); ++i) {
					registered[i].setting.set_value(staged[i].value());
					values += fmt::format(
						"{}{} = {}", i == 0 ? "" : ", ", registered[i].setting.key(), registered[i].setting.value());
				}
				publish();
				logs::info("{} read again: {}", file.file_name(), values);
				warn_of_unread_lines(file.file_name(), file.followed());
				break;
			}
			case Outcome::refused:
				if (!result.problems.empty())
					logs::warn(
						"{} changed, but the previous settings stay: {}", file.file_name(), one_line(result.problems));
				break;
			case Outcome::removed:
				logs::warn("{} was removed, but the previous settings stay; the next start writes it anew with the "
						   "defaults",
					file.file_name());
				break;
			case Outcome::unchanged:
			case Outcome::waiting: break;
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
			warn_of_unread_lines(file.file_name(), file.followed());
			publish();
			look_clock.start(win::ticks());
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
		// The clock read anew: another thread may have looked since this one read it.
		if (look_clock.take(win::ticks())) {
			try {
				read_again();
			} catch (...) {
				// Out of memory, mostly: the values stay, and the next change is read again.
			}
		}
		reading.clear(std::memory_order_release);
	}
}
