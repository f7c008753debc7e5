/*
 * Starts a program in a test's own folder, captures both of its output streams through pipes and
 * returns them with the exit code. The public run functions differ in which executable they choose
 * and in the console; all end in run_program. The folder is built from hard links to the build's
 * binaries, so writing has to break a link first. The remaining functions cut the captured text
 * and the plug-in's log into lines that tests can compare.
 */
#include "game_run.h"

#include "win/error.h"
#include "win/handles.h"
#include "win/text.h"

#include <windows.h>
#include <shlobj.h>

#include <algorithm>
#include <fstream>
#include <iostream>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace e2e
{
	namespace
	{
		// Wraps one argument in quotes so that spaces, or an empty argument, survive the command
		// line: say "hi" becomes "say \"hi\"".
		std::wstring quote(const std::string& arg)
		{
			std::wstring out = L"\"";
			for (const char c : arg) {
				if (c == '"')
					out += L"\\\"";
				else
					out += static_cast<wchar_t>(static_cast<unsigned char>(c));
			}
			return out + L"\"";
		}

		// The path a user types in a shell: Wine knows the Unix one behind a drive letter.
		std::string shown_path(const std::filesystem::path& path)
		{
			using unix_name_t = char*(__cdecl*)(const wchar_t*);
			// The export exists only under Wine; elsewhere the lookup gives null and the path is
			// shown in its Windows form.
			const auto unix_name = reinterpret_cast<unix_name_t>(reinterpret_cast<void*>(
				::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
			if (char* name = unix_name ? unix_name(path.c_str()) : nullptr) {
				// Copied before the buffer goes back to the process heap.
				std::string shown = name;
				::HeapFree(::GetProcessHeap(), 0, name);
				return shown;
			}
			return win::to_utf8(path.native());
		}

		// More than one name for the file: a link to a file that others see too.
		bool linked(const std::filesystem::path& path)
		{
			// Access 0 asks for the file's attributes only, and full sharing lets the open succeed
			// while others use the file.
			const win::unique_file file(
				::CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
					OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
			BY_HANDLE_FILE_INFORMATION info{};
			// A missing file can't be opened and counts as not linked. A file linked once from the
			// bin folder has two names, so its count is 2.
			return file.get() != INVALID_HANDLE_VALUE && ::GetFileInformationByHandle(file.get(), &info)
				&& info.nNumberOfLinks > 1;
		}

		// Reads until the pipe reports an error or no bytes, which happens once the last writing
		// handle is closed. Meant for a thread of its own, as it blocks while the program is
		// silent.
		void drain(HANDLE pipe, std::string& into)
		{
			char buffer[4096];
			DWORD got = 0;
			while (::ReadFile(pipe, buffer, sizeof buffer, &got, nullptr) && got > 0)
				into.append(buffer, got);
		}
	}

	// The whole line must match: "load true" is not found in "load true again".
	bool GameRun::has_line(std::string_view line) const
	{
		for (const auto& l : split_lines(out))
			if (l == line)
				return true;
		return false;
	}

	std::vector<std::string> GameRun::lines_starting(std::string_view prefix) const
	{
		std::vector<std::string> found;
		for (const auto& l : split_lines(out))
			if (l.starts_with(prefix))
				found.push_back(l);
		return found;
	}

	std::filesystem::path bin_folder()
	{
		wchar_t path[MAX_PATH]{};
		::GetModuleFileNameW(nullptr, path, MAX_PATH);
		return std::filesystem::path(path).parent_path();
	}

	std::filesystem::path game_documents_folder()
	{
		// The owner below takes the buffer before the result is looked at, so it is freed on
		// failure as well.
		wchar_t* raw = nullptr;
		const HRESULT hr = ::SHGetKnownFolderPath(FOLDERID_Documents, 0, nullptr, &raw);
		const win::unique_co_task_text owned(raw);
		std::filesystem::path docs;
		if (SUCCEEDED(hr) && raw)
			docs = raw;
		return docs / "My Games" / "Starfield";
	}

	std::filesystem::path log_path() { return game_documents_folder() / "SFSE" / "Logs" / "Orvelline.log"; }

	std::string read_file(const std::filesystem::path& path)
	{
		// Binary mode keeps CR LF as written, which patterns over the log rely on. A file that
		// can't be opened reads as empty, the same as an empty file.
		std::ifstream in(path, std::ios::binary);
		if (!in)
			return {};
		std::ostringstream s;
		s << in.rdbuf();
		return s.str();
	}

	// A line end at the very end adds no empty line, but blank lines in between are kept:
	// "a\r\n\r\nb\r\n" gives "a", "" and "b". Empty text gives no lines.
	std::vector<std::string> split_lines(const std::string& text, std::string_view eol)
	{
		std::vector<std::string> lines;
		std::size_t start = 0;
		while (start < text.size()) {
			auto end = text.find(eol, start);
			if (end == std::string::npos)
				end = text.size();
			auto line = text.substr(start, end - start);
			// Only for the default line end; a caller that names its own gets the lines untouched.
			if (eol == "\n" && line.ends_with('\r'))
				line.pop_back();
			lines.push_back(std::move(line));
			start = end + eol.size();
		}
		return lines;
	}

	GameFolder::GameFolder(const std::filesystem::path& name) : _root(bin_folder().parent_path() / "e2e-work" / name)
	{
		// A folder kept after an earlier failure would otherwise leak its files into this run.
		std::filesystem::remove_all(_root);
		std::filesystem::create_directories(plugins());
		link("Orvelline.dll", plugins() / "Orvelline.dll");
	}

	GameFolder::GameFolder(GameFolder&& other) noexcept : _root(std::move(other._root)), _mark(other._mark)
	{
		// An empty root tells the destructor that the folder now belongs to the new object; the
		// mark is copied, so failures still count from the first creation.
		other._root.clear();
	}

	GameFolder::~GameFolder()
	{
		if (_root.empty())
			return;
		if (_mark.failed_since()) {
			std::cout << "kept the failed test's folder: " << shown_path(_root) << "\n" << std::flush;
			return;
		}
		// The error code overload doesn't throw, which a destructor must not do; a file still in
		// use merely leaves the folder behind.
		std::error_code ignored;
		std::filesystem::remove_all(_root, ignored);
	}

	void GameFolder::write(const std::filesystem::path& relative, std::string_view bytes) const
	{
		const auto path = _root / relative;
		std::filesystem::create_directories(path.parent_path());
		// Truncating a linked file would empty the build's own binary, since both names lead to
		// the same data.
		if (linked(path))
			std::filesystem::remove(path);
		std::ofstream out(path, std::ios::binary | std::ios::trunc);
		out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
	}

	void GameFolder::link(const std::filesystem::path& bin_file, const std::filesystem::path& relative) const
	{
		const auto from = bin_folder() / bin_file;
		// An absolute path, as plugins() gives, replaces the root in the join, so both kinds of
		// path work.
		const auto to = _root / relative;
		std::filesystem::create_directories(to.parent_path());
		// A hard link can't be made over an existing name. Removing a name that isn't there is no
		// error.
		std::filesystem::remove(to);
		if (!::CreateHardLinkW(to.c_str(), from.c_str(), nullptr) && !::CopyFileW(from.c_str(), to.c_str(), FALSE))
			throw std::runtime_error(
				win::to_utf8(to.native()) + ": " + win::failed_with_code("CopyFile", ::GetLastError()));
	}

	std::string GameFolder::read(const std::filesystem::path& relative) const { return read_file(_root / relative); }

	GameRun GameFolder::run(
		const std::vector<std::string>& args, const std::string& exe, const std::filesystem::path& from) const
	{
		// An absolute exe replaces the bin folder in the join.
		return run_program(bin_folder() / exe, args, from);
	}

	GameRun GameFolder::run_at(
		const std::filesystem::path& exe, const std::vector<std::string>& args, const std::filesystem::path& from) const
	{
		return run_program(exe, args, from);
	}

	// The copies overwrite those of an earlier call, so the game can be run several times in one
	// folder.
	GameRun GameFolder::run_installed(const std::vector<std::string>& args) const
	{
		// CopyFileW: libstdc++'s copy_file refuses to overwrite on Windows.
		for (const wchar_t* file : { L"standin-game.exe", L"steam_api64.dll" })
			if (!::CopyFileW((bin_folder() / file).c_str(), (_root / file).c_str(), FALSE))
				throw std::runtime_error("cannot copy the stand-in game into its folder");
		return run_program(_root / "standin-game.exe", args, {});
	}

	GameRun GameFolder::run_in_own_console(const std::string& exe) const
	{
		return run_program(bin_folder() / exe, {}, {}, true);
	}

	// Order matters here: make the pipes, start the child, close this side's copies of the child's
	// ends, then read both streams while waiting. Throws when a pipe or the process can't be made;
	// a program that runs too long is reported in the result instead.
	GameRun GameFolder::run_program(const std::filesystem::path& exe_path, const std::vector<std::string>& args,
		const std::filesystem::path& from, bool own_console) const
	{
		std::wstring command = L"\"" + exe_path.wstring() + L"\"";
		for (const auto& arg : args)
			command += L" " + quote(arg);

		// Makes both ends of each pipe inheritable; the ends this process keeps are then taken out
		// of inheritance one by one.
		SECURITY_ATTRIBUTES inherit{ sizeof inherit, nullptr, TRUE };
		HANDLE out_read = nullptr, out_write = nullptr, err_read = nullptr, err_write = nullptr;
		if (!::CreatePipe(&out_read, &out_write, &inherit, 0) || !::CreatePipe(&err_read, &err_write, &inherit, 0))
			throw std::runtime_error("CreatePipe failed");
		const win::unique_handle out_r(out_read), err_r(err_read);
		win::unique_handle out_w(out_write), err_w(err_write);
		::SetHandleInformation(out_read, HANDLE_FLAG_INHERIT, 0);
		::SetHandleInformation(err_read, HANDLE_FLAG_INHERIT, 0);

		// An input of its own reads its end at once: closing the writing end is pressing Enter.
		HANDLE in_read = nullptr, in_write = nullptr;
		if (own_console && !::CreatePipe(&in_read, &in_write, &inherit, 0))
			throw std::runtime_error("CreatePipe failed");
		win::unique_handle in_r(in_read), in_w(in_write);
		if (in_write)
			::SetHandleInformation(in_write, HANDLE_FLAG_INHERIT, 0);

		STARTUPINFOW startup{};
		startup.cb = sizeof startup;
		startup.dwFlags = STARTF_USESTDHANDLES;
		// Without its own console the child shares the test's standard input.
		startup.hStdInput = own_console ? in_read : ::GetStdHandle(STD_INPUT_HANDLE);
		startup.hStdOutput = out_write;
		startup.hStdError = err_write;
		PROCESS_INFORMATION info{};
		const auto cwd = (from.empty() ? _root : _root / from).wstring();
		const DWORD flags = own_console ? CREATE_NEW_CONSOLE : 0;
		// On a heavily loaded machine Wine now and then refuses a start that succeeds a moment
		// later; a test must not fail for that, but a start that keeps failing still does.
		for (int attempt = 1;; ++attempt) {
			// CreateProcessW may write into the command line, hence the mutable buffer. Handle
			// inheritance must be on for the child to receive the pipes.
			if (::CreateProcessW(exe_path.c_str(), command.data(), nullptr, nullptr, TRUE, flags, nullptr, cwd.c_str(),
					&startup, &info))
				break;
			// Three attempts with two pauses of 500 ms, so a lasting failure is reported after
			// about a second of waiting.
			if (attempt == 3)
				throw std::runtime_error(
					win::to_utf8(exe_path.native()) + ": " + win::failed_with_code("CreateProcess", ::GetLastError()));
			::Sleep(500);
		}
		const win::unique_handle process(info.hProcess), thread(info.hThread);
		// Only the child holds the writing ends now, so the reads end when it does.
		out_w.reset();
		err_w.reset();
		in_r.reset();
		in_w.reset();

		GameRun result;
		// One thread for each stream: if they were read in turn, a child filling the other pipe
		// would block and never end. The strings are filled by the threads, so they may be read
		// only after both joins.
		std::thread out_reader(drain, out_read, std::ref(result.out));
		std::thread err_reader(drain, err_read, std::ref(result.err));
		// Two minutes at most. After the kill it waits again, so that the exit code read below is
		// final: 0xDEAD, unless the program ended by itself just before.
		if (::WaitForSingleObject(info.hProcess, 120000) != WAIT_OBJECT_0) {
			result.timed_out = true;
			::TerminateProcess(info.hProcess, 0xDEAD);
			::WaitForSingleObject(info.hProcess, INFINITE);
		}
		out_reader.join();
		err_reader.join();
		DWORD code = 0;
		::GetExitCodeProcess(info.hProcess, &code);
		result.exit_code = code;
		return result;
	}

	std::vector<std::string> log_entries_after_start()
	{
		const std::regex entry(R"(\[\d\d/\d\d/\d\d \d\d:\d\d:\d\d\]\[(\w+)\]\(([^:]+):\d+\) (.*))");
		std::vector<std::string> found;
		for (const auto& line : split_lines(read_file(log_path()))) {
			std::smatch m;
			// "[stamp][error](ID.cpp:12) text" becomes "error ID.cpp: text", free of time and line
			// number. A line of another shape, such as the second line of a longer message, is
			// kept as it is.
			found.push_back(
				std::regex_match(line, m, entry) ? m[1].str() + " " + m[2].str() + ": " + m[3].str() : line);
		}
		// The start writes two entries, and one more when the host's message puts the hooks in,
		// after whatever reading the settings wrote; the hooks' tests read that one.
		std::vector<std::string> after(found.begin() + std::min<std::size_t>(found.size(), 2), found.end());
		// Only the first such entry is dropped; a second one would stay and show up in the
		// comparison.
		const auto hooked = std::find_if(after.begin(), after.end(),
			[](const std::string& e) { return e.starts_with("info hooks.cpp: fast travel hooked: "); });
		if (hooked != after.end())
			after.erase(hooked);
		return after;
	}

	// Cuts "check " (6 characters) from the front and the part from " (" on from the back: "check
	// 2:true:present:ashore:interior -> false (..." gives "2:true:present:ashore:interior ->
	// false". Without that bracket the rest of the line is kept.
	std::vector<std::string> check_answers(const GameRun& run)
	{
		std::vector<std::string> found;
		for (const auto& line : run.lines_starting("check "))
			found.push_back(line.substr(6, line.find(" (") - 6));
		return found;
	}
}
