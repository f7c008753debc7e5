/*
 * Logs one warning for each settings-file line found to set nothing, with its number, its text and
 * the key that is read.
 */
#include "unread_lines.h"

#include "DKUtil/Impl/Config/lines.h"
#include "DKUtil/Logger.h"
#include "plugin/names.h"
#include "win/cold.h"

namespace settings
{
	ORV_COLD void warn_of_unread_lines(std::string_view text, std::span<const std::string_view> keys)
	{
		namespace config = DKUtil::Config::detail;
		const auto file_name = plugin::names::settings_file;
		// Kept in a variable for the whole loop, because each finding refers to its line by
		// pointer.
		const auto lines = config::ini_lines(text);
		for (const auto& unread : config::unread_settings(lines, keys)) {
			using Why = config::UnreadSetting::Why;
			const auto& line = *unread.line;
			switch (unread.why) {
			case Why::misspelt:
				logs::warn("{} line {} sets nothing: {}; the key read is {}, written exactly so", file_name,
					line.number, line.text, unread.key);
				break;
			case Why::no_equals:
				logs::warn("{} line {} sets nothing: {}; the key read is {}, on a line with \"=\"", file_name,
					line.number, line.text, unread.key);
				break;
			case Why::named_otherwise:
				logs::warn("{} line {} sets nothing: {}; line {} names the same key first, as {}, so the key read "
						   "is {}, written exactly so on that line",
					file_name, line.number, line.text, unread.named_by->number, unread.named_by->key, unread.key);
				break;
			}
		}
	}
}
