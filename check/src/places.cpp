#include "places.h"

#include "win/win.h"

#include <windows.h>

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <system_error>
#include <tuple>

namespace fs = std::filesystem;

namespace check
{
	namespace
	{
		using Identity = std::tuple<DWORD, DWORD, DWORD>;

		std::optional<Identity> identity(const fs::path& path)
		{
			// Backup semantics open a folder too; no access beyond its attributes is asked for.
			const win::unique_file file(::CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
				FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
				FILE_FLAG_BACKUP_SEMANTICS, nullptr));
			BY_HANDLE_FILE_INFORMATION info{};
			if (!file || !::GetFileInformationByHandle(file.get(), &info))
				return std::nullopt;
			return Identity{ info.dwVolumeSerialNumber, info.nFileIndexHigh, info.nFileIndexLow };
		}

		// Windows compares these names without regard to letter case.
		bool named(const fs::path& path, std::string_view name)
		{
			const auto have = path.filename().string();
			return std::equal(have.begin(), have.end(), name.begin(), name.end(),
				[](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == std::tolower(b); });
		}

		bool is_folder(const fs::path& path)
		{
			std::error_code error;
			return fs::is_directory(path, error);
		}

		constexpr std::string_view settings_below = "SFSE\\Plugins\\Orvelline.ini";
	}

	std::string utf8(const fs::path& path) { return win::to_utf8(path.native()); }

	bool present(const fs::path& path)
	{
		std::error_code error;
		return fs::exists(path, error);
	}

	bool same_file(const fs::path& a, const fs::path& b)
	{
		const auto first = identity(a);
		return first && first == identity(b);
	}

	std::optional<DeepUnpack> find_deep_unpack(const fs::path& program)
	{
		const auto plugins = program.parent_path();
		const auto data = plugins.parent_path().parent_path();
		if (!named(plugins, "Plugins") || !named(plugins.parent_path(), "SFSE") || !named(data, "Data"))
			return std::nullopt;
		auto game = data.parent_path();
		for (int extra = 1; extra <= 2; ++extra) {
			if (!game.has_relative_path())
				break;
			game = game.parent_path();
			if (!present(game / "Starfield.exe"))
				continue;
			// Unpacked into the game's Data folder, the made folder is below that one.
			const auto inside = data.lexically_relative(game);
			auto part = inside.begin();
			auto made = game / *part;
			if (named(made, "Data") && made != data)
				made /= *++part;
			return DeepUnpack{ data, game, made, extra };
		}
		return std::nullopt;
	}

	std::string move_up_fix(const DeepUnpack& deep)
	{
		return fmt::format("move the folder {} into {} (merging it with the SFSE folder there, if there is one), then "
						   "delete {}, which is left empty, and start the check again from its new place",
			utf8(deep.data / "SFSE"), utf8(deep.game / "Data"), utf8(deep.made));
	}

	std::string settings_copy(const fs::path& program, const fs::path& game)
	{
		const auto plugins = program.parent_path();
		if (!program.empty() && same_file(plugins, game / "Data" / "SFSE" / "Plugins"))
			return fmt::format("Data\\{} in the game folder", settings_below);
		// Mod Organizer 2 keeps what the game writes in its overwrite folder, which wins over
		// every mod; the mod's own folder holds the file only when the player moved it there.
		const auto mod = plugins.parent_path().parent_path();
		const auto instance = mod.parent_path().parent_path();
		if (!program.empty() && named(mod.parent_path(), "mods") && is_folder(instance / "overwrite")) {
			const auto overwrite = instance / "overwrite" / settings_below;
			if (!present(overwrite) && present(mod / settings_below))
				return utf8(mod / settings_below);
			return utf8(overwrite);
		}
		return fmt::format("Data\\{} in the game folder, or with Mod Organizer 2 overwrite\\{} in its instance "
						   "folder",
			settings_below, settings_below);
	}
}
