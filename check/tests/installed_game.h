#pragma once
// What only the Unix side under Wine can do to a folder for the check's tests: a second name,
// and a folder that no one may write.

#include "win/handles.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <string>

namespace check_test
{
	// Runs a Unix program: Wine starts one as it starts a Windows program, and only a Unix
	// symbolic link can give a folder a second name under Wine.
	inline void run_unix(const std::string& command)
	{
		std::wstring line(command.begin(), command.end());
		STARTUPINFOW startup{};
		startup.cb = sizeof startup;
		PROCESS_INFORMATION info{};
		ASSERT_TRUE(
			::CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info))
			<< command;
		const win::unique_handle process(info.hProcess), thread(info.hThread);
		::WaitForSingleObject(info.hProcess, INFINITE);
	}

	inline std::string unix_path(const std::filesystem::path& path)
	{
		using UnixName = char*(__cdecl*)(const wchar_t*);
		const auto unix_name = reinterpret_cast<UnixName>(
			reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"kernel32"), "wine_get_unix_file_name")));
		char* name = unix_name ? unix_name(path.c_str()) : nullptr;
		std::string text = name ? name : "";
		::HeapFree(::GetProcessHeap(), 0, name);
		return text;
	}

	// Runs a shell command on the Unix side and waits until it has run: Wine may answer the
	// wait for a Unix program before it has, so the command leaves a mark that is waited for.
	inline void run_unix_and_wait(const std::string& command)
	{
		const auto mark = std::filesystem::temp_directory_path() / "orvelline-unix-done";
		std::filesystem::remove(mark);
		const auto unix_mark = unix_path(mark);
		run_unix("/bin/sh -c \"" + command + "; touch '" + unix_mark + "'\"");
		for (int tries = 0; tries < 100 && !std::filesystem::exists(mark); ++tries)
			::Sleep(50);
		EXPECT_TRUE(std::filesystem::exists(mark)) << command;
		std::filesystem::remove(mark);
	}

	// A folder in which nothing can be made, or a file that cannot be written, while this lives,
	// as one whose permissions deny the player's account: the tests run as root, whom only the
	// immutable flag stops.
	class Unwritable
	{
	public:
		explicit Unwritable(const std::filesystem::path& path) : _unix(unix_path(path))
		{
			run_unix_and_wait("/usr/bin/chattr +i '" + _unix + "'");
		}
		Unwritable(const Unwritable&) = delete;
		Unwritable& operator=(const Unwritable&) = delete;
		~Unwritable() { run_unix_and_wait("/usr/bin/chattr -i '" + _unix + "'"); }

	private:
		std::string _unix;
	};
}
