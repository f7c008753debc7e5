// Plays the game for the address-resolution tests: an executable with the game's version
// resource (or a broken one) that links the module and address-library code, as the plug-in
// does, and runs the actions on its command line in order, printing what it sees. Its message
// boxes print their text instead of failing, so a test reads the fatal report from the output.

#include "REL/ID.h"
#include "REL/database.h"
#include "REL/Module.h"
#include "answered_boxes.h"
#include "win/handles.h"
#include "win/text.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace
{
	std::string utf8(std::wstring_view text) { return win::to_utf8(text); }

	std::wstring wide(std::string_view text) { return win::widen(text, win::utf8).value_or(std::wstring()); }

	std::wstring exe_folder()
	{
		wchar_t path[MAX_PATH]{};
		::GetModuleFileNameW(nullptr, path, MAX_PATH);
		std::wstring folder(path);
		return folder.substr(0, folder.find_last_of(L"\\/") + 1);
	}

	std::uint64_t fnv1a(const unsigned char* bytes, std::size_t size)
	{
		std::uint64_t hash = 0xCBF29CE484222325;
		for (std::size_t i = 0; i < size; ++i)
			hash = (hash ^ bytes[i]) * 0x100000001B3;
		return hash;
	}

	// The second plug-in: a DLL of the same code with statics of its own.
	using SecondLookup = std::uint64_t (*)(std::uint64_t);
	SecondLookup second_plugin()
	{
		static const SecondLookup lookup = [] {
			const HMODULE dll = ::LoadLibraryW((exe_folder() + L"rel_second_plugin.dll").c_str());
			if (!dll) {
				std::printf("cannot load rel_second_plugin.dll\n");
				std::exit(3);
			}
			standin::answer_boxes(dll);
			return reinterpret_cast<SecondLookup>(reinterpret_cast<void*>(::GetProcAddress(dll, "second_id2offset")));
		}();
		return lookup;
	}
}

int main(int argc, char** argv)
{
	std::setvbuf(stdout, nullptr, _IONBF, 0);
	standin::answer_boxes(::GetModuleHandleW(nullptr));

	bool steam = true;
	for (int i = 1; i < argc; ++i)
		steam = steam && std::strcmp(argv[i], "--store") != 0;
	if (steam && !::LoadLibraryW((exe_folder() + L"steam_api64.dll").c_str())) {
		std::printf("steam_api64.dll missing\n");
		return 3;
	}

	HANDLE lock = INVALID_HANDLE_VALUE;  // held until the process ends
	for (int i = 1; i < argc; ++i) {
		const std::string action = argv[i];
		const auto next = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
		if (action == "--store") {
		} else if (action == "module") {
			const auto& module = REL::Module::get();
			const auto& text = module.segment(REL::Segment::text_execute);
			std::printf("module base-is-image=%d same-on-second-request=%d version=%s text=0x%llX+0x%llX filename=%s\n",
				module.base() == reinterpret_cast<std::uint64_t>(::GetModuleHandleW(nullptr)),
				&module == &REL::Module::get(), module.version().to_string(".").c_str(),
				static_cast<unsigned long long>(text.offset()), static_cast<unsigned long long>(text.size),
				utf8(module.filename()).c_str());
		} else if (action == "filename") {
			const auto name = REL::IDDatabase::addresslib_filename();
			std::printf(
				"filename %s platform %d\n", utf8(name).c_str(), REL::database::number(REL::IDDatabase::platform()));
		} else if (action == "lookup") {
			const auto id = std::strtoull(next().c_str(), nullptr, 0);
			std::printf("id %llu offset 0x%llX\n", static_cast<unsigned long long>(id),
				static_cast<unsigned long long>(REL::IDDatabase::id2offset(id)));
		} else if (action == "second") {
			const auto id = std::strtoull(next().c_str(), nullptr, 0);
			std::printf("second id %llu offset 0x%llX\n", static_cast<unsigned long long>(id),
				static_cast<unsigned long long>(second_plugin()(id)));
		} else if (action == "lock") {
			lock = ::CreateFileW(
				wide(next()).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
			std::printf("%s\n", lock == INVALID_HANDLE_VALUE ? "cannot lock" : "locked");
		} else if (action == "replace") {
			const auto from = wide(next());
			const auto to = wide(next());
			std::printf(
				"replace %s\n", ::MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING) ? "done" : "failed");
		} else if (action == "unicode-cwd") {
			// A folder whose name the ANSI code page cannot hold.
			const std::wstring folder = L"Spiel-\u00E9\u4E16";
			::CreateDirectoryW(folder.c_str(), nullptr);
			std::printf("cwd %s\n", ::SetCurrentDirectoryW(folder.c_str()) ? "changed" : "unchanged");
		} else if (action == "mapping") {
			const auto name = next();
			const auto count = std::strtoull(next().c_str(), nullptr, 0);
			const win::unique_handle mapping(::OpenFileMappingW(FILE_MAP_READ, FALSE, wide(name).c_str()));
			const win::unique_view view(
				mapping ? ::MapViewOfFile(mapping.get(), FILE_MAP_READ, 0, 0, count * 16) : nullptr);
			if (view)
				std::printf("mapping %s fnv %016llX\n", name.c_str(),
					static_cast<unsigned long long>(fnv1a(static_cast<const unsigned char*>(view.get()), count * 16)));
			else
				std::printf("mapping %s absent\n", name.c_str());
		} else {
			std::printf("unknown action %s\n", action.c_str());
			return 2;
		}
	}
	std::printf("child: done\n");
	return 0;
}
