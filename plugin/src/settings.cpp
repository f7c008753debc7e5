// Loads Orvelline.ini into the two settings, or writes it with the defaults; and reads it again
// while the game runs.

#include "plugin/settings.h"

#include "DKUtil/Config.h"
#include "DKUtil/Logger.h"
#include "diag/report.h"
#include "plugin/names.h"
#include "unread_lines.h"
#include "win/cold.h"
#include "win/ticks.h"

#include <fmt/format.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <exception>
#include <limits>
#include <string>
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

		// When the settings file is due its next look. Read by every check that may go ahead;
		// written at start and then only by the thread that looks. The start's interval is stored
		// with release and loaded with acquire (a plain move on x86-64), so a check that finds a
		// look due finds the settings file's object as the start left it; the last look's time
		// carries nothing else, and the looks themselves take turns through their own flag.
		class LookClock
		{
		public:
			// Unsigned, so the tick count's wrap-around still counts forward.
			[[nodiscard]] bool due(std::uint32_t now) const noexcept
			{
				const auto interval = _interval.load(std::memory_order_acquire);
				return now - _last.load(std::memory_order_relaxed) >= interval;
			}

			// Once the start has read or written the file. A little over a second: the count may lag
			// real time by a tick or, under Wine, by the 16 ms or so between its updates, and the
			// file is looked at no more than once a second.
			void start(std::uint32_t now) noexcept
			{
				_last.store(now, std::memory_order_relaxed);
				_interval.store(win::ticks_in(1050), std::memory_order_release);
			}

			// Whether the look is due at `now`, which then counts as the last one. One thread at a
			// time.
			bool take(std::uint32_t now) noexcept
			{
				if (!due(now))
					return false;
				_last.store(now, std::memory_order_relaxed);
				return true;
			}

		private:
			std::atomic<std::uint32_t> _last{ 0 };  // in ticks
			// Until the start, no look is due.
			std::atomic<std::uint32_t> _interval{ std::numeric_limits<std::uint32_t>::max() };
		};

		LookClock look_clock;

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

		ORV_COLD void read_again()
		{
			auto& file = settings_file();
			const auto result = file.ReadIfChanged();
			using Outcome = DKUtil::Config::SettingsFile::Reread::Outcome;
			switch (result.outcome) {
			case Outcome::read: {
				std::string values;
				for (const auto& entry : registered)
					values += fmt::format(
						"{}{} = {}", values.empty() ? "" : ", ", entry.setting.key(), entry.setting.value());
				publish();
				logs::info("{} read again: {}", file.file_name(), values);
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

		ORV_COLD void look_at_file() noexcept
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

	void load_settings()
	{
		// The parser reports its own failures; this catches what is left, such as running out
		// of memory, which must not reach the host. The settings then keep their defaults.
		try {
			auto& file = settings_file();
			for (const auto& entry : registered)
				file.register_setting(entry.setting, entry.default_value);
			file.on_text_read([](std::string_view text) {
				std::array<std::string_view, registered.size()> keys;
				for (std::size_t i = 0; i < keys.size(); ++i)
					keys[i] = registered[i].setting.key();
				warn_of_unread_lines(text, keys);
			});
			file.Load();
			publish();
			look_clock.start(win::ticks());
		} catch (const std::exception& e) {
			report_error(std::string("Loading settings failed!\n") + e.what());
		}
	}

	void follow_file() noexcept
	{
		if (look_clock.due(win::ticks())) [[unlikely]]
			look_at_file();
	}
}
