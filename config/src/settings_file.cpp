#include "DKUtil/Config.h"

#include "DKUtil/Impl/Config/platform.h"

#include <atomic>

namespace DKUtil::Config
{
	namespace
	{
		std::atomic<std::uint32_t> parser_counter{ 0 };
	}

	SettingsFile::SettingsFile(std::string_view file_name)
		: _id(parser_counter.fetch_add(1)), _file_name(file_name),
		  _parser(std::make_unique<detail::Ini>(
			  _id, detail::join_path(settings_folder, file_name), _file_name, std::string(), _table))
	{ }

	void SettingsFile::Load()
	{
		const auto& path = _parser->file_path();
		// A path the system cannot answer for, a denied folder say, counts as present: the parse
		// then reports the failed load, where writing defaults could replace a file we cannot see.
		if (!detail::presence_at(path).absent()) {
			// Taken before the reading, so that a save during it counts as a change.
			_stamp = detail::file_stamp(path);
			_parser->Parse(nullptr);
			return;
		}
		_parser->Generate();
		_parser->Write({});
		_stamp = detail::file_stamp(path);
	}

	// Rare, at most once a second: built for size, which keeps the DLL small.
	[[gnu::cold]] SettingsFile::Reread SettingsFile::ReadIfChanged(detail::SettingsTable& staging)
	{
		const auto& path = _parser->file_path();
		const auto now = detail::file_stamp(path);
		if (!now || (now == _stamp && !_retry))
			return {};

		Reread result;
		detail::Ini reader(_id, path, _file_name, std::string(), staging);
		reader.report_into(&result.problems);
		reader.Parse(nullptr);
		_retry = reader.load_failed();
		if (!_retry)
			_stamp = now;
		if (result.problems.empty()) {
			_refused.reset();
			_refused_problems.clear();
			result.outcome = Reread::Outcome::read;
			return result;
		}
		result.outcome = Reread::Outcome::refused;
		// A file held open is tried once a second: its problem is told once.
		if (now == _refused && result.problems == _refused_problems) {
			result.problems.clear();
			return result;
		}
		_refused = now;
		_refused_problems = result.problems;
		return result;
	}
}
