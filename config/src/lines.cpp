#include "DKUtil/Impl/Config/lines.h"
#include "win/ascii.h"
#include "win/cold.h"

#include "DKUtil/Impl/Config/document.h"

namespace DKUtil::Config::detail
{
	namespace
	{
		std::string_view without_blanks(std::string_view line)
		{
			const auto first = line.find_first_not_of(" \t");
			if (first == std::string_view::npos)
				return {};
			return line.substr(first, line.find_last_not_of(" \t") - first + 1);
		}

		IniLine read_line(std::size_t number, std::string_view line, const std::string& section)
		{
			IniLine read{ .number = number,
				.kind = IniLine::Kind::ignored,
				.text = std::string(without_blanks(line)),
				.section = section };
			if (read.text.empty()) {
				read.kind = IniLine::Kind::blank;
				return read;
			}
			if (read.text.front() == ';' || read.text.front() == '#') {
				read.kind = IniLine::Kind::comment;
				return read;
			}
			Document document;
			set_up(document);
			if (document.LoadData(read.text.data(), read.text.size()) < 0)
				return read;
			Document::TNamesDepend sections;
			document.GetAllSections(sections);
			if (sections.empty())
				return read;
			Document::TNamesDepend keys;
			document.GetAllKeys(sections.front().pItem, keys);
			if (keys.empty()) {
				read.kind = IniLine::Kind::section;
				read.section = sections.front().pItem;
			} else {
				read.kind = IniLine::Kind::key;
				read.key = keys.front().pItem;
				read.value = document.GetValue(sections.front().pItem, keys.front().pItem, "");
			}
			return read;
		}
	}

	ORV_COLD std::vector<IniLine> ini_lines(std::string_view text)
	{
		if (text.starts_with("\xEF\xBB\xBF"))
			text.remove_prefix(3);
		std::vector<IniLine> lines;
		std::string section;
		std::size_t number = 0;
		while (!text.empty()) {
			const auto end = text.find_first_of("\r\n");
			const auto line = text.substr(0, end);
			lines.push_back(read_line(++number, line, section));
			if (lines.back().kind == IniLine::Kind::section)
				section = lines.back().section;
			if (end == std::string_view::npos)
				break;
			text.remove_prefix(end + (text.substr(end).starts_with("\r\n") ? 2 : 1));
		}
		return lines;
	}

	bool same_ini_name(std::string_view a, std::string_view b) noexcept { return win::ascii_iequal(a, b); }
}
