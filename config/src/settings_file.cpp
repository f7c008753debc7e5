#include "DKUtil/Config.h"

#include "DKUtil/Impl/Config/ini.h"
#include "DKUtil/Impl/Config/platform.h"
#include "win/cold.h"

#include <fmt/format.h>

#include <atomic>
#include <utility>

namespace DKUtil::Config
{
	namespace
	{
		std::atomic<std::uint32_t> parser_counter{ 0 };

		bool holds_a_setting(const detail::Document& document, const detail::SettingsTable& table)
		{
			detail::Document::TNamesDepend sections;
			document.GetAllSections(sections);
			for (const auto& section : sections) {
				detail::Document::TNamesDepend keys;
				document.GetAllKeys(section.pItem, keys);
				for (const auto& key : keys)
					if (table.find(key.pItem))
						return true;
			}
			return false;
		}
	}

	ORV_COLD SettingsFile::SettingsFile(std::string_view file_name)
		: _id(parser_counter.fetch_add(1)), _file_name(file_name),
		  _parser(std::make_unique<detail::Ini>(
			  _id, detail::join_path(settings_folder, file_name), _file_name, std::string(), _table))
	{ }

	SettingsFile::~SettingsFile() = default;

	// The one place where the file's text is read, at start and at each reading while the game
	// runs.
	ORV_COLD void SettingsFile::parse(detail::Ini& parser, const std::string& path)
	{
		const auto text = detail::read_settings_text(path);
		if (!text.refused && _on_text_read)
			_on_text_read(text.text);
		parser.Parse(text);
	}

	ORV_COLD void SettingsFile::Load()
	{
		// The settings file's parser is always an Ini.
		auto& parser = static_cast<detail::Ini&>(*_parser);
		const auto& path = parser.file_path();
		// The game or another plug-in may change the working folder later, and the relative path
		// would then name another folder's file.
		if (auto absolute = detail::absolute_path(path)) {
			_followed = *std::move(absolute);
		} else {
			_followed = path;
			_start_folder = detail::working_folder();
		}
		// A path the system cannot answer for, a denied folder say, counts as present: the parse
		// then reports the failed load, where writing defaults could replace a file we cannot see.
		if (!detail::presence_at(path).absent()) {
			// Taken before the reading, so that a save during it counts as a change.
			_stamp = detail::file_stamp(path);
			parse(parser, path);
			if (parser.load_failed()) {
				_doing = Doing::retrying_told;
				_told = { .stamp = _stamp, .problems = {} };
			}
			return;
		}
		parser.Generate();
		parser.Write({});
		_stamp = detail::file_stamp(path);
	}

	ORV_COLD SettingsFile::Reread SettingsFile::ReadIfChanged()
	{
		if (_start_folder && detail::working_folder() != *_start_folder)
			return {};
		const auto now = detail::file_stamp(_followed);
		if (!now && detail::presence_at(_followed).absent()) {
			// Only a file there before is said to be gone, and only once: it stays gone until
			// the next start writes the defaults.
			if (!_stamp) {
				_doing = Doing::following;
				return {};
			}
			if (std::exchange(_doing, Doing::gone) == Doing::gone)
				return {};
			return { .outcome = Reread::Outcome::removed, .problems = {} };
		}
		switch (_doing) {
		case Doing::following:
		case Doing::gone:
			if (now && now == _stamp) {
				_doing = Doing::following;
				return {};
			}
			return read_again(now);
		case Doing::second_look:
		case Doing::retrying:
		case Doing::retrying_told: return read_again(now);
		}
		return {};
	}

	ORV_COLD SettingsFile::Reread SettingsFile::read_again(const std::optional<detail::FileStamp>& now)
	{
		const auto was = std::exchange(_doing, Doing::following);
		if (now && now->size > largest_reread) {
			_stamp = now;
			return refuse(now,
				{ fmt::format("the file holds {} bytes, and one over {} bytes is read only at start", now->size,
					largest_reread) },
				false);
		}

		// A key the file lacks gets its default, as at start: the file means what it would mean
		// at the next start.
		for (const auto& staged : _staged)
			staged->reset();
		detail::Ini reader(_id, _followed, _file_name, std::string(), _staging);
		std::vector<detail::Problem> found;
		reader.report_into(&found);
		parse(reader, _followed);
		if (!found.empty()) {
			std::vector<std::string> problems;
			for (auto& problem : found)
				problems.push_back(std::move(problem.detail));
			// A file read with a bad value stays refused until it changes; one that could not be
			// loaded is tried again.
			if (reader.load_failed())
				_doing = Doing::retrying;
			else
				_stamp = now;
			return refuse(now, std::move(problems), was == Doing::retrying_told && reader.load_failed());
		}
		// The defaults, only when the next call finds the file as bare: an editor that empties it
		// before it writes may have been caught in between.
		if (was != Doing::second_look && !holds_a_setting(reader.document(), _staging)) {
			_doing = Doing::second_look;
			return { .outcome = Reread::Outcome::waiting, .problems = {} };
		}
		_stamp = now;
		_told = {};
		for (const auto& staged : _staged)
			staged->commit();
		return { .outcome = Reread::Outcome::read, .problems = {} };
	}

	ORV_COLD SettingsFile::Reread SettingsFile::refuse(
		const std::optional<detail::FileStamp>& now, std::vector<std::string> problems, bool told_at_start)
	{
		// A file held open is tried at every call: its problems are told once. The start's box
		// told the start's own.
		const bool told = now == _told.stamp && (problems == _told.problems || told_at_start);
		_told = { .stamp = now, .problems = problems };
		if (told)
			problems.clear();
		return { .outcome = Reread::Outcome::refused, .problems = std::move(problems) };
	}
}
