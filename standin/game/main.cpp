// The stand-in game: a Windows executable with the game's version resource that also plays
// the script-extender host. It loads Data\SFSE\Plugins\Orvelline.dll below its working
// directory, reads the version record and calls the load entry as the real host does, then
// sends the messages a test asks for. Everything it sees is printed on standard output.

#include "answered_boxes.h"
#include "crash_log.h"
#include "orvelline/names.h"
#include "host.h"
#include "addrlib_setup.h"
#include "game_world.h"
#include "options.h"

#include <filesystem>
#include <windows.h>
#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace
{
	// File-level because the exception filter receives nothing but the exception pointers.
	bool crash_log = false;

	// A crash ends the game at once with its exception code, instead of waiting in the debugger.
	LONG WINAPI report_crash(EXCEPTION_POINTERS* info)
	{
		const auto* record = info->ExceptionRecord;
		// Printed before the frames are named, so this line is out even if that work fails in the
		// damaged process.
		std::printf("game: crashed with exception 0x%08lX at 0x%llX\n", record->ExceptionCode,
			static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(record->ExceptionAddress)));
		if (crash_log)
			standin::print_crash_log(info);
		::TerminateProcess(::GetCurrentProcess(), record->ExceptionCode);
		// Only satisfies the signature, as the process has been ended above. Its exit code is the
		// exception code, 0xC0000005 for an access violation, which a test can tell from main's
		// own 0, 2 and 3.
		return EXCEPTION_EXECUTE_HANDLER;
	}

	std::wstring exe_folder()
	{
		wchar_t path[MAX_PATH]{};
		::GetModuleFileNameW(nullptr, path, MAX_PATH);
		std::wstring folder(path);
		// Keeps the trailing separator so callers can append a file name directly:
		// C:\game\play.exe gives C:\game\. Without a separator, npos + 1 wraps to 0 and the result
		// is empty.
		return folder.substr(0, folder.find_last_of(L"\\/") + 1);
	}

	void usage()
	{
		std::puts("standin-game [options]\n"
				  "  --store              run as the Microsoft Store build (no steam_api64.dll)\n"
				  "  --dll PATH           plug-in to load (default Data\\SFSE\\Plugins\\Orvelline.dll)\n"
				  "  --null-load          call the load entry with a null load interface\n"
				  "  --load-twice         call the load entry twice, as no real host does\n"
				  "  --withhold N         the host offers no interface N (1 messaging, 2 trampoline, 3 menu, 4 task)\n"
				  "  --iface-version N=V  interface N reports version V\n"
				  "  --refuse-listener    the host refuses the message listener\n"
				  "  --null-block         the trampoline interface hands out no block\n"
				  "  --fill-near-code     reserve all free memory within 2 GiB of the game's code before loading\n"
				  "                       (the host's own block is taken first)\n"
				  "  --far-block          the trampoline interface hands out a block beyond 2 GiB of the game's code\n"
				  "  --answer yes|no|fail answer for the next message box (repeatable; default: the box fails)\n"
				  "  --send T             send a message of type T after loading (repeatable)\n"
				  "  --send-null          send a null message pointer in that order (repeatable)\n"
				  "  --first-plugin DLL   before the plug-in, load DLL (beside the game) and have it look up the\n"
				  "                       game's first address-library ID, as another plug-in that made the mapping\n"
				  "  --time               print how long the plug-in's load and the messages took\n"
				  "  --crash-log          on a crash, name each frame of the stack through dbghelp, with the\n"
				  "                       faulting module's folder as the only symbol path, as a crash logger does");
		standin::world_usage();
		standin::addrlib_usage();
	}
}

// Reads the options, prepares the world, the address library and the host, loads the plug-in,
// calls its load entry, sends the messages and runs the checks. Returns 2 for a bad option, 3 when
// a needed library or export is missing, and 0 at the end or after the help text.
int main(int argc, char** argv)
{
	std::setvbuf(stdout, nullptr, _IONBF, 0);  // the plug-in may end the process at any moment
	// Binary mode keeps each newline a single byte, where text mode would write a carriage return
	// before it.
	_setmode(_fileno(stdout), _O_BINARY);
	::SetUnhandledExceptionFilter(report_crash);

	standin::HostOptions host;
	std::wstring dll
		= (std::filesystem::path(orvelline::names::plugins_folder) / orvelline::names::plugin_file).wstring();
	bool steam = true;
	bool null_load = false;
	int loads = 1;
	std::vector<std::optional<std::uint32_t>> messages;  // nothing: a null message
	std::wstring first_plugin;
	bool timed = false;

	for (int i = 1; i < argc; ++i) {
		const std::string arg = argv[i];
		// Each call consumes one argument by advancing i, so an option must call this exactly once
		// for each value it takes. A missing value ends the process here, and callers need not
		// check for it.
		const auto value = [&]() -> std::string {
			if (i + 1 >= argc) {
				std::fprintf(stderr, "missing value after %s\n", arg.c_str());
				std::exit(2);
			}
			return argv[++i];
		};
		if (arg == "--help" || arg == "-h") {
			usage();
			return 0;
		} else if (arg == "--store") {
			steam = false;
		} else if (arg == "--dll") {
			const auto path = value();
			// Widens each char on its own without decoding, so the path has to be plain ASCII. The
			// first plug-in's name below is treated the same way.
			dll.assign(path.begin(), path.end());
		} else if (arg == "--load-twice") {
			loads = 2;
		} else if (arg == "--null-load") {
			null_load = true;
		} else if (arg == "--withhold") {
			// The bounds match the used slots of withhold; slot 0 belongs to no interface.
			host.withhold[standin::whole_number(
				arg, value(), 1, 4, "--withhold N (1 messaging, 2 trampoline, 3 menu, 4 task)")]
				= true;
		} else if (arg == "--iface-version") {
			const auto setting = value();
			const auto eq = setting.find('=');
			constexpr auto form = "--iface-version N=V (N 1 to 4, V a whole number)";
			// For 3=2 the number is 3 and the version 2. Without an equals sign the whole text is
			// taken as the number and the version text is empty.
			const auto number = standin::unsigned_number(setting.substr(0, eq));
			const auto version = standin::unsigned_number(eq == std::string::npos ? "" : setting.substr(eq + 1));
			// The upper limit on the version means the narrowing cast below loses nothing. The
			// dereferences after this test rely on refuse_value not returning.
			if (!number || *number < 1 || *number > 4 || !version || *version > UINT32_MAX)
				standin::refuse_value(arg, setting, form);
			host.versions[*number] = static_cast<std::uint32_t>(*version);
		} else if (arg == "--refuse-listener") {
			host.refuse_listener = true;
		} else if (arg == "--null-block") {
			host.null_block = true;
		} else if (arg == "--fill-near-code") {
			host.fill_near_code = true;
		} else if (arg == "--far-block") {
			host.far_block = true;
		} else if (arg == "--answer") {
			// The order must match the words given to one_of, whose result is the index. Zero is
			// what MessageBox itself returns on failure.
			constexpr int answers[] = { IDYES, IDNO, 0 };
			standin::box_answers().push_back(answers[standin::one_of(arg, value(), { "yes", "no", "fail" })]);
		} else if (arg == "--first-plugin") {
			const auto name = value();
			first_plugin.assign(name.begin(), name.end());
		} else if (arg == "--time") {
			timed = true;
		} else if (arg == "--crash-log") {
			crash_log = true;
		} else if (arg == "--send") {
			messages.push_back(static_cast<std::uint32_t>(
				standin::whole_number(arg, value(), 0, UINT32_MAX, "--send T (a message type, a whole number)")));
		} else if (arg == "--send-null") {
			// Null messages share the vector with the typed ones, so both go out in command-line
			// order.
			messages.push_back(std::nullopt);
		} else if (standin::world_option(arg, value) || standin::addrlib_option(arg, value)) {
		} else {
			// Reached only when neither helper claimed the option. The empty branch above is
			// deliberate: the calls in its condition have already handled the option.
			std::fprintf(stderr, "unknown option %s\n", arg.c_str());
			usage();
			return 2;
		}
	}

	// With --store the test stops at steam, so the library is not even tried.
	if (steam && !::LoadLibraryW((exe_folder() + L"steam_api64.dll").c_str())) {
		std::printf("game: steam_api64.dll missing beside the game\n");
		return 3;
	}
	std::printf("game: platform %s\n", steam ? "Steam" : "Microsoft Store");
	standin::world_init();
	standin::addrlib_setup();
	// Comes before either plug-in is loaded, so that with --fill-near-code the nearby memory is
	// already taken when the plug-in looks for room.
	standin::host_init(host);

	if (!first_plugin.empty()) {
		const HMODULE other = ::LoadLibraryW((exe_folder() + first_plugin).c_str());
		using LookupFn = std::uint64_t (*)(std::uint64_t);
		// The step through void pointer avoids compiler warnings about casting between unlike
		// function types.
		const auto lookup = other
			? reinterpret_cast<LookupFn>(reinterpret_cast<void*>(::GetProcAddress(other, "second_id2offset")))
			: nullptr;
		if (!lookup) {
			std::printf("game: the first plug-in cannot be loaded or lacks second_id2offset\n");
			return 3;
		}
		// The result is dropped, since only the lookup's effect on the process matters. The first
		// entry of world_ids is the first fast-travel function.
		lookup(standin::world_ids().front().id);
	}

	// The plug-in's load is timed in two parts, leaving out the stand-in's own printing.
	LARGE_INTEGER frequency, started, library_at;
	::QueryPerformanceFrequency(&frequency);
	::QueryPerformanceCounter(&started);
	// This span includes the library's own start-up code, which runs before LoadLibraryW returns.
	const HMODULE plugin = ::LoadLibraryW(dll.c_str());
	::QueryPerformanceCounter(&library_at);
	if (!plugin) {
		std::printf("game: cannot load the plug-in (error %lu)\n", ::GetLastError());
		return 3;
	}
	standin::answer_boxes(plugin);
	// Has to run before the load entry: with a refused site chosen it replaces the plug-in's
	// VirtualProtect import, and later calls through that import then meet the refusal.
	standin::world_plugin_loaded(plugin);
	standin::addrlib_plugin_loaded(plugin);

	// This export is data rather than a function, so its address is read directly as bytes.
	const auto* record = reinterpret_cast<const unsigned char*>(::GetProcAddress(plugin, "SFSEPlugin_Version"));
	using LoadFn = bool (*)(const standin::LoadInterface*);
	const auto load = reinterpret_cast<LoadFn>(reinterpret_cast<void*>(::GetProcAddress(plugin, "SFSEPlugin_Load")));
	if (!record || !load) {
		std::printf("game: the plug-in lacks its exports\n");
		return 3;
	}
	std::printf("record ");
	for (int i = 0; i < 0x25C; ++i)
		std::printf("%02X", record[i]);
	// The name starts at byte 8 and the author 256 bytes later, at 0x108. Each is printed up to
	// its first zero byte.
	std::printf("\nrecord name=%s author=%s\n", record + 8, record + 0x108);

	LARGE_INTEGER entry_at, loaded_at;
	::QueryPerformanceCounter(&entry_at);
	for (int i = 0; i < loads; ++i) {
		const bool loaded = load(null_load ? nullptr : standin::host_load_interface());
		// Under --time the result goes unprinted, because this output would fall inside the
		// measured span.
		if (!timed)
			std::printf("load %s\n", loaded ? "true" : "false");
	}
	::QueryPerformanceCounter(&loaded_at);

	// Takes the unhooked benchmark figures, so it must stay ahead of the messages; world_run
	// compares its later timing with them.
	standin::world_loaded();
	standin::addrlib_before_messages();
	double listeners_ms = 0;
	// Null messages add nothing to the total, as host_send_null takes no time measurement.
	for (const auto type : messages)
		if (type)
			listeners_ms += standin::host_send(*type);
		else
			standin::host_send_null();
	if (timed) {
		const auto ms = [&](LONGLONG ticks) { return 1000.0 * static_cast<double>(ticks) / frequency.QuadPart; };
		// Adds the library load and the load entry and leaves out the record printing between
		// them. At 10,000,000 ticks a second, parts of 12,000 and 3,000 ticks give 1.5 ms.
		std::printf("game: time load %.4f ms, messages %.4f ms\n",
			ms(library_at.QuadPart - started.QuadPart + loaded_at.QuadPart - entry_at.QuadPart), listeners_ms);
	}
	standin::world_run();
	// The last line of a full run; its absence shows that the process ended earlier.
	std::printf("game: done\n");
	return 0;
}
