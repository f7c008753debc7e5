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
		if (detail::anything_exists_at(_parser->file_path())) {
			_parser->Parse(nullptr);
			return;
		}
		_parser->Generate();
		_parser->Write({});
	}
}
