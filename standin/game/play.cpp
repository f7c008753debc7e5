// Steps of play after the messages, as --then gives them: waits in real time, checks, and the
// settings file rewritten, removed or held open without sharing, with checking threads running
// throughout if asked. Every step prints when it ran, in milliseconds from the first.

#include "play.h"
#include "orvelline/names.h"

#include "iat.h"
#include "options.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace standin
{
	namespace
	{
		// The folder the game started in, before any chdir step: the steps' files lie below it.
		const std::filesystem::path& game_folder()
		{
			static const auto folder = std::filesystem::current_path();
			return folder;
		}
		std::filesystem::path settings_path()
		{
			return game_folder() / orvelline::names::plugins_folder / orvelline::names::settings_file;
		}
		constexpr long longest_wait_ms = 10000;  // a run stays bounded whatever a test asks
		constexpr long longest_play_ms = 60000;

		std::vector<std::string> steps;
		bool hold_at_start = false;
		HANDLE held = nullptr;  // the settings file, open without sharing

		double now_ms()
		{
			static const auto frequency = [] {
				LARGE_INTEGER f;
				::QueryPerformanceFrequency(&f);
				return static_cast<double>(f.QuadPart);
			}();
			LARGE_INTEGER t;
			::QueryPerformanceCounter(&t);
			return 1000.0 * static_cast<double>(t.QuadPart) / frequency;
		}
		double play_start = 0;
		double since_start() { return now_ms() - play_start; }

		// The plug-in's looks at the settings file, once play has begun.
		struct Looks
		{
			std::mutex lock;
			bool armed = false;
			long count = 0;
			int inside = 0;
			int most_inside = 0;
			double last = 0;
			double least_gap = 1e300;
			std::set<DWORD> threads;
		} looks;

		using AttributesEx = BOOL(WINAPI*)(LPCWSTR, GET_FILEEX_INFO_LEVELS, LPVOID);
		AttributesEx real_attributes = nullptr;

		BOOL WINAPI watched_attributes(LPCWSTR path, GET_FILEEX_INFO_LEVELS level, LPVOID data)
		{
			const std::wstring_view name(path ? path : L"");
			static const auto settings_name = std::filesystem::path(orvelline::names::settings_file).wstring();
			const bool ours = name.ends_with(settings_name);
			if (ours) {
				const std::lock_guard guard(looks.lock);
				if (looks.armed) {
					const double at = now_ms();
					if (looks.count > 0)
						looks.least_gap = std::min(looks.least_gap, at - looks.last);
					looks.last = at;
					++looks.count;
					looks.threads.insert(::GetCurrentThreadId());
					looks.most_inside = std::max(looks.most_inside, ++looks.inside);
				}
			}
			const BOOL result = real_attributes(path, level, data);
			if (ours) {
				const std::lock_guard guard(looks.lock);
				if (looks.armed)
					--looks.inside;
			}
			return result;
		}

		std::string file_bytes(const std::string& name)
		{
			std::ifstream in(game_folder() / name, std::ios::binary);
			std::ostringstream s;
			s << in.rdbuf();
			return s.str();
		}

		// One write, as an editor saves; the handle stays open only when asked, without sharing.
		HANDLE write_settings(const std::string& source, bool hold)
		{
			const auto bytes = file_bytes(source);
			const HANDLE file = ::CreateFileW(settings_path().c_str(), GENERIC_WRITE, hold ? 0 : FILE_SHARE_READ,
				nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
			if (file == INVALID_HANDLE_VALUE) {
				std::printf("game: cannot write the settings file (error %lu)\n", ::GetLastError());
				return nullptr;
			}
			DWORD written = 0;
			::WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
			if (hold)
				return file;
			::CloseHandle(file);
			return nullptr;
		}

		// Threads that check both sites without pause until told to stop. The one answer the
		// settings decide is an allowed check ashore; each thread counts how often it changed.
		struct Checkers
		{
			std::atomic<bool> stop{ false };
			std::vector<std::thread> pool;
			std::mutex lock;
			long tally[4][2]{};  // [answer + 2 * aboard][result]
			int most_changes = 0;
			double last_true_ashore = -1;  // ms from the start, or -1
			double first_false_ashore = -1;
		} checkers;

		void checker(int t)
		{
			long local[4][2]{};
			int changes = 0;
			int previous = -1;
			double last_true = -1, first_false = -1;
			for (long i = 0; !checkers.stop.load(std::memory_order_relaxed); ++i) {
				bool seen_true = false, seen_false = false;
				for (long k = 0; k < 64; ++k, ++i) {
					const unsigned kind = static_cast<unsigned>(i % 4);
					const std::uintptr_t a = (static_cast<std::uintptr_t>(t + 1) << 48)
						| ((static_cast<std::uintptr_t>(i) & 0xFFFFFFFFFF) << 1) | (kind & 1);
					for (const int site : { 1, 2 }) {
						const bool result = thread_check(site, a, (kind & 2) != 0);
						++local[kind][result];
						if (kind == 1) {
							if (previous != -1 && previous != static_cast<int>(result))
								++changes;
							previous = result;
							(result ? seen_true : seen_false) = true;
						}
					}
				}
				// Taken after the batch: a true answer was at latest this late, a false one no later.
				const double at = since_start();
				if (seen_true)
					last_true = at;
				if (seen_false && first_false < 0)
					first_false = at;
			}
			const std::lock_guard guard(checkers.lock);
			for (int k = 0; k < 4; ++k)
				for (int r = 0; r < 2; ++r)
					checkers.tally[k][r] += local[k][r];
			checkers.most_changes = std::max(checkers.most_changes, changes);
			checkers.last_true_ashore = std::max(checkers.last_true_ashore, last_true);
			if (first_false >= 0 && (checkers.first_false_ashore < 0 || first_false < checkers.first_false_ashore))
				checkers.first_false_ashore = first_false;
		}

		void start_checkers(int count)
		{
			begin_thread_checks();
			checkers.stop = false;
			for (int t = 0; t < count; ++t)
				checkers.pool.emplace_back(checker, t);
		}

		void join_checkers()
		{
			if (checkers.pool.empty())
				return;
			checkers.stop = true;
			const auto count = checkers.pool.size();
			for (auto& thread : checkers.pool)
				thread.join();
			checkers.pool.clear();
			for (int kind = 0; kind < 4; ++kind)
				std::printf("threads %zu answer=%s ship=%s: true %ld false %ld\n", count, kind & 1 ? "true" : "false",
					kind & 2 ? "aboard" : "ashore", checkers.tally[kind][1], checkers.tally[kind][0]);
			std::printf("threads: most changes of one thread's answer ashore %d, last true %.0f ms, first false "
						"%.0f ms\n",
				checkers.most_changes, checkers.last_true_ashore, checkers.first_false_ashore);
			print_thread_checks();
		}

		std::string after(const std::string& step, std::string_view prefix) { return step.substr(prefix.size()); }
	}

	void play_usage()
	{
		std::puts("  --then STEP          after the checks, a step of play (repeatable, in order):\n"
				  "                       wait:MS, check:S:A:P:SHIP:CELL, write:FILE (FILE's bytes become\n"
				  "                       Orvelline.ini), hold:FILE (the same, then held open without sharing),\n"
				  "                       release, remove (deletes Orvelline.ini), chdir:FOLDER (the game's\n"
				  "                       working folder changes), threads:T (T threads check both sites until)\n"
				  "                       join; FILE names a file below the folder the game started in\n"
				  "  --hold-settings      hold Orvelline.ini open without sharing from before the plug-in loads\n"
				  "                       until a release step");
	}

	bool play_option(const std::string& arg, const OptionValue& value)
	{
		if (arg == "--then")
			steps.push_back(value());
		else if (arg == "--hold-settings")
			hold_at_start = true;
		else
			return false;
		return true;
	}

	void play_plugin_loaded(HMODULE plugin)
	{
		game_folder();  // taken now, before any step can change the working folder
		real_attributes = reinterpret_cast<AttributesEx>(
			patch_import(plugin, "kernel32.dll", "GetFileAttributesExW", reinterpret_cast<void*>(watched_attributes)));
		if (!real_attributes)
			real_attributes = ::GetFileAttributesExW;
		if (hold_at_start) {
			held = ::CreateFileW(
				settings_path().c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
			if (held == INVALID_HANDLE_VALUE) {
				std::printf("game: cannot hold the settings file (error %lu)\n", ::GetLastError());
				held = nullptr;
			}
		}
	}

	void run_play()
	{
		if (steps.empty())
			return;
		play_start = now_ms();
		{
			const std::lock_guard guard(looks.lock);
			looks.armed = true;
		}
		long waited = 0;
		for (const auto& step : steps) {
			std::printf("play %.0f ms: %s\n", since_start(), step.c_str());
			if (step.starts_with("wait:")) {
				const auto wait = unsigned_number(after(step, "wait:"));
				if (!wait || *wait > static_cast<std::uint64_t>(longest_wait_ms))
					refuse_value("--then", step, "wait:MS, MS from 0 to 10000");
				const long ms = std::min(static_cast<long>(*wait), longest_play_ms - waited);
				waited += ms;
				::Sleep(static_cast<DWORD>(ms));
			} else if (step.starts_with("check:")) {
				run_check_text(after(step, "check:"));
			} else if (step.starts_with("write:")) {
				write_settings(after(step, "write:"), false);
			} else if (step.starts_with("hold:")) {
				if (held)
					::CloseHandle(held);
				held = write_settings(after(step, "hold:"), true);
			} else if (step == "release") {
				if (held)
					::CloseHandle(held);
				held = nullptr;
			} else if (step.starts_with("chdir:")) {
				if (!::SetCurrentDirectoryA(after(step, "chdir:").c_str()))
					std::printf("game: cannot change the working folder (error %lu)\n", ::GetLastError());
			} else if (step == "remove") {
				if (!::DeleteFileW(settings_path().c_str()))
					std::printf("game: cannot remove the settings file (error %lu)\n", ::GetLastError());
			} else if (step.starts_with("threads:")) {
				join_checkers();
				const auto threads = unsigned_number(after(step, "threads:"));
				if (!threads || *threads < 1 || *threads > 64)
					refuse_value("--then", step, "threads:T, T from 1 to 64");
				start_checkers(static_cast<int>(*threads));
			} else if (step == "join") {
				join_checkers();
			} else {
				refuse_value(
					"--then", step, "wait:MS|check:S:A:P:SHIP:CELL|write:FILE|hold:FILE|release|remove|threads:T|join");
			}
		}
		join_checkers();
		if (held)
			::CloseHandle(held);
		held = nullptr;
		const std::lock_guard guard(looks.lock);
		looks.armed = false;
		std::printf("game: the plug-in looked at its settings file %ld times from %zu threads, at most %d at once, ",
			looks.count, looks.threads.size(), looks.most_inside);
		if (looks.count > 1)
			std::printf("at least %.0f ms apart\n", looks.least_gap);
		else
			std::printf("never twice\n");
	}
}
