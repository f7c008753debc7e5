#include "DKUtil/Config.h"
#include "win/cold.h"

#include "DKUtil/Impl/Config/ini.h"
#include "DKUtil/Impl/Config/platform.h"

#include <fmt/format.h>

#include <atomic>
#include <system_error>
#include <utility>

namespace DKUtil::Config
{
	namespace
	{
		std::atomic<std::uint32_t> parser_counter{ 0 };

		bool holds_a_setting(const detail::Ini::Document& document, const detail::SettingsTable& table)
		{
			detail::Ini::Document::TNamesDepend sections;
			document.GetAllSections(sections);
			for (const auto& section : sections) {
				detail::Ini::Document::TNamesDepend keys;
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

	ORV_COLD void SettingsFile::Load()
	{
		const auto& path = _parser->file_path();
		// The game or another plug-in may change the working folder later, and the relative path
		// would then name another folder's file.
		if (auto absolute = detail::absolute_path(path)) {
			_followed = *std::move(absolute);
		} else {
			_followed = path;
			std::error_code error;
			_start_folder = std::filesystem::current_path(error);
		}
		// A path the system cannot answer for, a denied folder say, counts as present: the parse
		// then reports the failed load, where writing defaults could replace a file we cannot see.
		if (!detail::presence_at(path).absent()) {
			// Taken before the reading, so that a save during it counts as a change.
			_stamp = detail::file_stamp(path);
			_parser->Parse(nullptr);
			// The settings file's parser is always an Ini.
			if (static_cast<const detail::Ini&>(*_parser).load_failed()) {
				_retry = _start_load_failed = true;
				_refused = _stamp;
			}
			return;
		}
		_parser->Generate();
		_parser->Write({});
		_stamp = detail::file_stamp(path);
	}

	ORV_COLD SettingsFile::Reread SettingsFile::ReadIfChanged(detail::SettingsTable& staging)
	{
		using Outcome = Reread::Outcome;
		if (_start_folder) {
			std::error_code error;
			if (std::filesystem::current_path(error) != *_start_folder)
				return {};
		}
		const bool empty_seen = std::exchange(_empty_seen, false);
		const auto now = detail::file_stamp(_followed);
		if (!now && detail::presence_at(_followed).absent()) {
			// Only a file there before is said to be gone, and only once: it stays gone until
			// the next start writes the defaults.
			if (!_stamp || std::exchange(_removed, true))
				return {};
			return { .outcome = Outcome::removed, .problems = {} };
		}
		_removed = false;
		if (now && now == _stamp && !_retry && !empty_seen)
			return {};

		Reread result;
		const auto refuse = [&] {
			result.outcome = Outcome::refused;
			// A file held open is tried at every call: its problem is told once. The start's box
			// told the start's own.
			const bool told
				= now == _refused && (result.problems == _refused_problems || (_start_load_failed && _retry));
			_start_load_failed = false;
			_refused = now;
			_refused_problems = result.problems;
			if (told)
				result.problems.clear();
			return result;
		};
		if (now && now->size > largest_reread) {
			_stamp = now;
			_retry = false;
			result.problems.push_back(fmt::format(
				"the file holds {} bytes, and one over {} bytes is read only at start", now->size, largest_reread));
			return refuse();
		}

		detail::Ini reader(_id, _followed, _file_name, std::string(), staging);
		std::vector<detail::Problem> problems;
		reader.report_into(&problems);
		reader.Parse(nullptr);
		for (auto& problem : problems)
			result.problems.push_back(std::move(problem.detail));
		_retry = reader.load_failed();
		if (!result.problems.empty()) {
			// A file read with a bad value stays refused until it changes.
			if (!_retry)
				_stamp = now;
			return refuse();
		}
		// The defaults, only when the next call finds the file as bare: an editor that empties it
		// before it writes may have been caught in between.
		if (!empty_seen && !holds_a_setting(reader.document(), staging)) {
			_empty_seen = true;
			return { .outcome = Outcome::waiting, .problems = {} };
		}
		_stamp = now;
		_start_load_failed = false;
		_refused.reset();
		_refused_problems.clear();
		result.outcome = Outcome::read;
		return result;
	}
}
