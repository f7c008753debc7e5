#include "places.h"

#include "diag/documents.h"
#include "plugin/names.h"
#include "win/ascii.h"
#include "win/presence.h"
#include "win/text.h"
#include "words.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <string_view>
#include <system_error>
#include <string>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace check
{
	namespace
	{
		// Windows compares these names without regard to letter case. On the UTF-16 form, which
		// holds any name: the names compared with are ASCII.
		bool named(const fs::path& path, std::string_view name)
		{
			const auto file = path.filename();
			const auto& have = file.native();
			return std::equal(have.begin(), have.end(), name.begin(), name.end(), [](wchar_t a, char b) {
				return a < 0x80 && win::ascii_lower(static_cast<char>(a)) == win::ascii_lower(b);
			});
		}

		bool is_folder(const fs::path& path)
		{
			std::error_code error;
			return fs::is_directory(path, error);
		}

		namespace names = orvelline::names;

		// The game folder's own layout below it, which a misplaced copy repeats: Data, SFSE, Plugins.
		std::vector<std::string_view> layout_of(std::string_view folder)
		{
			std::vector<std::string_view> parts;
			for (std::size_t end; (end = folder.find('\\')) != std::string_view::npos; folder.remove_prefix(end + 1))
				parts.push_back(folder.substr(0, end));
			parts.push_back(folder);
			return parts;
		}
		const std::vector<std::string_view> layout = layout_of(names::plugins_folder);

		// Below a Data folder: the host's plug-in folder, and the settings file in it.
		const fs::path below_data(names::plugins_below_data);
		const fs::path settings_below = below_data / names::settings_file;
	}

	std::string utf8(const fs::path& path) { return win::to_utf8(path.native()); }

	bool present(const fs::path& path) { return win::presence_at(path.native()).present(); }

	namespace
	{
		bool holds_game(const fs::path& folder) { return present(folder / plugin::names::game_exe); }

		bool holds_plugin(const fs::path& data) { return present(data / below_data / plugin::names::plugin_file); }

		// The archive's Data folder: the one the check sits in, else one beside a folder the
		// check sits in (an archive's files copied apart), a few folders up.
		std::optional<fs::path> archive_data(const fs::path& program)
		{
			const auto plugins = program.parent_path();
			if (named(plugins, layout[2]) && named(plugins.parent_path(), layout[1])
				&& named(plugins.parent_path().parent_path(), layout[0]))
				return plugins.parent_path().parent_path();
			auto folder = plugins;
			for (int up = 0; up < 3 && folder.has_relative_path(); ++up, folder = folder.parent_path())
				if (holds_plugin(folder / names::data_folder))
					return folder / names::data_folder;
			return std::nullopt;
		}

		// A game folder one or two folders below `folder`, other than through `skip`.
		std::optional<fs::path> game_below(const fs::path& folder, const fs::path& skip, int depth)
		{
			std::error_code error;
			for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
				if (!it->is_directory(error) || it->path() == skip)
					continue;
				if (holds_game(it->path()))
					return it->path();
				if (depth > 1)
					if (auto deeper = game_below(it->path(), skip, depth - 1))
						return deeper;
			}
			return std::nullopt;
		}

		// The folder the unpack made in the game folder: the first one on the way down to the
		// copy that the game's own layout does not have, never one of the game's own folders; and
		// how many of those lie above it.
		std::pair<fs::path, std::size_t> made_folder(const fs::path& game, const fs::path& data)
		{
			auto made = game;
			std::size_t depth = 0;
			for (const auto& part : data.lexically_relative(game)) {
				made /= part;
				if (depth >= layout.size() || !named(part, layout[depth]))
					break;
				++depth;
			}
			return { made, depth };
		}
	}

	std::optional<Misplaced> find_misplaced(const fs::path& program)
	{
		const auto data = archive_data(program);
		if (!data || holds_game(data->parent_path()))
			return std::nullopt;
		if (same_file(*data, fs::path(diag::game_documents_folder()) / names::data_folder))
			return Misplaced{ Misplaced::Kind::documents, *data };
		// Up: the game folder above the copy, which then sits in a folder of the game.
		auto game = data->parent_path();
		for (int up = 1; up <= 4 && game.has_relative_path(); ++up) {
			game = game.parent_path();
			if (!holds_game(game))
				continue;
			// Inside the game's SFSE folder, the copy's SFSE folder cannot move into the one that
			// holds it.
			const auto [made, depth] = made_folder(game, *data);
			if (depth >= 2)
				return Misplaced{ Misplaced::Kind::second_data, *data, game, made };
			return Misplaced{ Misplaced::Kind::too_deep, *data, game, made, up };
		}
		// Down: the game folder beside the copy, which then sits in the folder above it.
		if (auto below = game_below(data->parent_path(), *data, 2))
			return Misplaced{ Misplaced::Kind::above_game, *data, *below };
		return Misplaced{ Misplaced::Kind::no_game, *data };
	}

	namespace
	{
		// What the move leaves in `made`: everything but `moved`, named below `made`, a folder
		// with a backslash after it.
		void left_behind(
			const fs::path& folder, const fs::path& made, const fs::path& moved, std::vector<std::string>& left)
		{
			std::error_code error;
			for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
				const auto& path = it->path();
				if (path == moved)
					continue;
				const auto below = moved.lexically_relative(path);
				if (!below.empty() && *below.begin() != "..")
					left_behind(path, made, moved, left);
				else
					left.push_back(utf8(path.lexically_relative(made)) + (is_folder(path) ? "\\" : ""));
			}
		}

		// ", which is left empty", or what it then still holds.
		std::string then_delete(const fs::path& made, const fs::path& moved)
		{
			std::vector<std::string> left;
			left_behind(made, made, moved, left);
			std::sort(left.begin(), left.end());
			if (left.empty())
				return fmt::format("then delete {}, which is left empty", utf8(made));
			return fmt::format("then delete {}, in which the move leaves only {}", utf8(made), fmt::join(left, ", "));
		}

		// Orvelline's own files in a plug-in folder: those the archive installs, and the settings.
		std::vector<std::string> own_files(const fs::path& plugins)
		{
			const auto own = [](std::string_view name) {
				return win::ascii_iequal(name, names::settings_file)
					|| std::any_of(std::begin(names::installed_files), std::end(names::installed_files),
						[&](std::string_view file) { return win::ascii_iequal(name, file); });
			};
			std::vector<std::string> files;
			std::error_code error;
			for (fs::directory_iterator it(plugins, error), end; !error && it != end; it.increment(error)) {
				const auto name = utf8(it->path().filename());
				if (!is_folder(it->path()) && own(name))
					files.push_back(name);
			}
			std::sort(files.begin(), files.end());
			return files;
		}

		constexpr std::string_view find_in_steam
			= "to find the game folder in Steam, right-click Starfield in the library, then Manage, then Browse "
			  "local files";
	}

	std::string misplaced_text(const Misplaced& misplaced)
	{
		switch (misplaced.kind) {
		case Misplaced::Kind::documents:
			return fmt::format("Orvelline's files are in {}, and the script extender never loads plug-ins from "
							   "there: it loads them only from Data\\SFSE\\Plugins in the game folder",
				utf8(misplaced.data / below_data));
		case Misplaced::Kind::too_deep:
			return fmt::format("the archive was unpacked {} folder{} too deep, so that its Data folder is {}",
				number_word(static_cast<std::size_t>(misplaced.too_deep)), misplaced.too_deep == 1 ? "" : "s",
				utf8(misplaced.data));
		case Misplaced::Kind::second_data:
			return fmt::format("the archive was unpacked into {}, so that a second Data folder lies inside it: {}",
				utf8(misplaced.made.parent_path()), utf8(misplaced.data));
		case Misplaced::Kind::above_game:
			return fmt::format("the archive was unpacked into the folder above the game folder, so that its Data "
							   "folder is {}",
				utf8(misplaced.data));
		case Misplaced::Kind::no_game: break;
		}
		return fmt::format(
			"the archive was unpacked far from the game folder, so that its Data folder is {}", utf8(misplaced.data));
	}

	std::string move_fix(const Misplaced& misplaced)
	{
		switch (misplaced.kind) {
		case Misplaced::Kind::too_deep:
			return fmt::format("move the folder {} into {} (merging it with the SFSE folder there, if there is "
							   "one), {}, and start the check again from its new place",
				utf8(misplaced.data / layout[1]), utf8(misplaced.game / names::data_folder),
				then_delete(misplaced.made, misplaced.data / layout[1]));
		// The copy's folder lies inside the one it belongs in: only its files can move.
		case Misplaced::Kind::second_data:
			return fmt::format("move the files in {} into {}, {}, and start the check again from its new place",
				utf8(misplaced.data / below_data), utf8(misplaced.game / plugin::names::plugins_folder),
				then_delete(misplaced.made, misplaced.data / below_data));
		// That folder is the game's second Data folder and may hold other mods' files: only
		// Orvelline's own go, each by name.
		case Misplaced::Kind::documents: {
			const auto files = own_files(misplaced.data / below_data);
			return fmt::format("move Orvelline's own files, {}, from {} into {}, and start the check again from its "
							   "new place; leave everything else in {} as it is{}",
				fmt::join(files, ", "), utf8(misplaced.data / below_data),
				misplaced.game.empty() ? std::string("Data\\SFSE\\Plugins in the game folder, the one that holds ")
						+ std::string(plugin::names::game_exe)
									   : utf8(misplaced.game / plugin::names::plugins_folder),
				utf8(misplaced.data), misplaced.game.empty() ? "; " + std::string(find_in_steam) : std::string());
		}
		case Misplaced::Kind::above_game:
			return fmt::format("move the folder {} into the game folder {} (merging it with the Data folder there), "
							   "and start the check again from its new place",
				utf8(misplaced.data), utf8(misplaced.game));
		case Misplaced::Kind::no_game: break;
		}
		return fmt::format("move the folder {} into the game folder, the one that holds {} (merging it with the Data "
						   "folder there), and start the check again from its new place; {}",
			utf8(misplaced.data), plugin::names::game_exe, find_in_steam);
	}

	std::string settings_copy(const fs::path& program, const fs::path& game)
	{
		const auto plugins = program.parent_path();
		if (!program.empty() && same_file(plugins, game / plugin::names::plugins_folder))
			return fmt::format("{} in the game folder", utf8(names::data_folder / settings_below));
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
		return fmt::format("{} in the game folder", utf8(names::data_folder / settings_below));
	}

	std::optional<ModCopies> mod_copies(const fs::path& program)
	{
		const auto mod = program.parent_path().parent_path().parent_path();
		const auto instance = mod.parent_path().parent_path();
		if (program.empty() || !named(mod.parent_path(), "mods") || !is_folder(instance / "overwrite"))
			return std::nullopt;
		return ModCopies{ mod / settings_below, instance / "overwrite" / settings_below };
	}

	std::optional<ModCopies> hidden_mod_copy(const fs::path& program)
	{
		const auto copies = mod_copies(program);
		if (!copies || !present(copies->mod) || !present(copies->overwrite))
			return std::nullopt;
		return copies;
	}

	std::vector<Misnamed> misnamed_settings(const fs::path& folder)
	{
		const auto wanted = folder / names::settings_file;
		const auto settings = win::ascii_lowered(names::settings_file);
		const auto product = win::ascii_lowered(names::product);
		std::vector<Misnamed> found;
		std::error_code error;
		for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
			if (is_folder(it->path()))
				continue;
			const auto name = utf8(it->path().filename());
			const auto lowered = win::ascii_lowered(name);
			// Where letter case does not count, the other spelling opens the very file the plug-in reads.
			if (lowered == settings) {
				if (name != names::settings_file && !same_file(it->path(), wanted))
					found.push_back({ it->path(), true });
				continue;
			}
			std::string_view stem = lowered;
			bool extended = false;
			while (stem.ends_with(".txt") || stem.ends_with(".ini")) {
				stem.remove_suffix(4);
				extended = true;
			}
			if (extended && stem == product)
				found.push_back({ it->path(), false });
		}
		std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.path < b.path; });
		return found;
	}
}
