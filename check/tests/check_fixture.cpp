// The game folder the installation check's tests start from, and the check run in it.

#include "check_fixture.h"

#include "plugin/game.h"
#include "plugin/record.h"
#include "script_extender.h"
#include "writer.h"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace check_fixture
{
	namespace
	{
		// A version resource that holds only what the game's version is read from: the product
		// version under US English, Unicode. Nodes are 32-bit aligned, as the resource format wants.
		std::string version_resource(const std::string& text)
		{
			// Builds one block: header, key with its two-byte terminator, padding, value, then the
			// children, each padded to its start. The caller gives value_length because text
			// counts in UTF-16 units and binary data in bytes.
			const auto node = [](std::u16string_view key, std::string_view value, std::uint16_t value_length,
								  std::uint16_t type, const std::vector<std::string>& children) {
				// Six bytes held free for the three header words: the first is the whole block's
				// length, known only once the children are in.
				std::string out(6, '\0');
				out.append(reinterpret_cast<const char*>(key.data()), key.size() * 2).append(2, '\0');
				// Rounds the size up to a multiple of four, so 38 becomes 40 and 40 stays.
				// Counting from the block's own start is enough, since a child is itself appended
				// at an aligned place.
				const auto align = [&out] { out.resize((out.size() + 3) & ~std::size_t{ 3 }, '\0'); };
				align();
				out += value;
				for (const auto& child : children) {
					align();
					out += child;
				}
				const std::uint16_t head[3] = { static_cast<std::uint16_t>(out.size()), value_length, type };
				std::memcpy(out.data(), head, sizeof head);
				return out;
			};
			const std::u16string wide(text.begin(), text.end());
			const std::string product(reinterpret_cast<const char*>(wide.c_str()), (wide.size() + 1) * 2);
			const auto string = node(u"ProductVersion", product, static_cast<std::uint16_t>(wide.size() + 1), 1, {});
			// The version fields in this fixed part are zero; the version stands only in the
			// ProductVersion string.
			const std::uint32_t fixed[13] = { 0xFEEF04BD, 0x00010000, 0, 0, 0, 0, 0x3F, 0, 0x40004, 1, 0, 0, 0 };
			return node(u"VS_VERSION_INFO", std::string(reinterpret_cast<const char*>(fixed), sizeof fixed),
				sizeof fixed, 0, { node(u"StringFileInfo", {}, 0, 1, { node(u"040904B0", {}, 0, 1, { string }) }) });
		}
	}

	std::string library_path(REL::Version version, REL::database::Platform platform)
	{
		const std::int32_t parts[4] = { version.major, version.minor, version.patch, version.build };
		return std::string(orvelline::names::plugins_folder) + "\\" + standin::addrlib::file_name(parts, platform);
	}

	std::string runtime(REL::Version version, REL::database::Platform platform)
	{
		return check::runtime_dll_name(version, platform);
	}

	std::string three_parts(REL::Version version)
	{
		return fmt::format("{}.{}.{}", version.major, version.minor, version.patch);
	}

	std::string sfse_release(REL::Version version)
	{
		const auto release = check::script_extender_release(version);
		// A failed EXPECT does not end the function, so value_or below still gives the caller a
		// string to go on with.
		EXPECT_TRUE(release) << "no release of the script extender is built for " << version;
		return std::string(release.value_or("none"));
	}

	std::array<REL::Version, 2> other_loading()
	{
		std::vector<REL::Version> loading;
		for (const auto& release : check::script_extender_releases())
			if (plugin::host_loads_on(release.game))
				loading.push_back(release.game);
		const auto at = std::find(loading.begin(), loading.end(), target);
		EXPECT_NE(at, loading.end()) << "no release of the script extender is built for " << target;
		EXPECT_GE(loading.size(), 3u);
		// Where the table has one on each side, one before and one after; else the nearest two.
		const auto index = static_cast<std::size_t>(at - loading.begin());
		// Start of a window of three that holds the target. With four entries, index 0 gives start
		// 0, index 2 gives 1, and index 3 is clamped to 2 and gives 1 too. Leaving the target out
		// of the window leaves the two that fill the array.
		const auto first = std::clamp<std::size_t>(index, 1, loading.size() - 2) - 1;
		std::array<REL::Version, 2> others{};
		std::copy_if(loading.begin() + static_cast<std::ptrdiff_t>(first),
			loading.begin() + static_cast<std::ptrdiff_t>(first + 3), others.begin(),
			[](const REL::Version& version) { return version != target; });
		return others;
	}

	std::string site_name(int site)
	{
		// Sites count from 1 and the array from 0; at() throws for a number that names no site.
		const auto& call = plugin::call_sites.at(static_cast<std::size_t>(site - 1));
		return fmt::format("Call site {} (ID {} + 0x{:X})", site, call.function_id, call.offset);
	}

	e2e::GameFolder installed(const std::filesystem::path& name)
	{
		e2e::GameFolder game(name);
		game.write("sfse_loader.exe", "");
		game.write(runtime(), "");
		for (const auto* file : { "steam_api64.dll" })
			std::filesystem::copy_file(e2e::bin_folder() / file, game.root() / file);
		std::filesystem::copy_file(e2e::bin_folder() / "standin-game.exe", game.root() / "Starfield.exe");
		std::filesystem::copy_file(e2e::bin_folder() / "orvelline-check.exe", game.plugins() / "orvelline-check.exe");
		// Comes after the copies, since it starts the Starfield.exe put there; a failed first
		// start is reported here, not as a puzzling result of the check later.
		const auto first = game.run({ "--dll", "Data\\SFSE\\Plugins\\Orvelline.dll" });
		EXPECT_EQ(first.exit_code, 0u) << first.out;
		return game;
	}

	void set_game_version(const e2e::GameFolder& game, const std::string& version)
	{
		const auto exe = game.root() / "Starfield.exe";
		// TRUE drops the resources the executable already has, so no older version resource can be
		// read in place of the new one.
		HANDLE update = ::BeginUpdateResourceW(exe.c_str(), TRUE);
		ASSERT_NE(update, nullptr);
		auto data = version_resource(version);
		ASSERT_TRUE(::UpdateResourceW(update, MAKEINTRESOURCEW(16) /* RT_VERSION */, MAKEINTRESOURCEW(VS_VERSION_INFO),
			MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), data.data(), static_cast<DWORD>(data.size())));
		// FALSE writes the update out; TRUE would discard it.
		ASSERT_TRUE(::EndUpdateResourceW(update, FALSE));

		auto library = game.read(addrlib);
		std::int32_t parts[4] = {};
		ASSERT_EQ(std::sscanf(version.c_str(), "%d.%d.%d.%d", &parts[0], &parts[1], &parts[2], &parts[3]), 4);
		// The library names its game version in the 16 bytes after its first four. It must agree
		// with the file name and the executable, or the check reports a library for another
		// version; the entries stay as they were.
		std::memcpy(library.data() + 4, parts, sizeof parts);
		std::filesystem::remove(game.root() / addrlib);
		game.write(std::filesystem::path("Data/SFSE/Plugins")
				/ standin::addrlib::file_name(parts, standin::addrlib::Platform::steam),
			library);
		std::filesystem::rename(game.root() / runtime(),
			game.root() / runtime(REL::parse_version(std::u16string(version.begin(), version.end()))));
	}

	e2e::GameRun run_check_at(
		const e2e::GameFolder& folder, const std::filesystem::path& check, const std::filesystem::path& from)
	{
		auto run = folder.run_at(check, {}, from);
		std::erase(run.out, '\r');
		return run;
	}

	e2e::GameRun run_check(const e2e::GameFolder& game)
	{
		const auto check = game.plugins() / "orvelline-check.exe";
		return run_check_at(game, std::filesystem::exists(check) ? check : e2e::bin_folder() / "orvelline-check.exe");
	}
}
