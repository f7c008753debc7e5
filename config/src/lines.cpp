#include "DKUtil/Impl/Config/lines.h"
#include "win/cold.h"

#include "DKUtil/Impl/Config/ini.h"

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
			Ini::Document document(
				/* UTF-8 */ false, /* several values per key */ false, /* multi-line values */ false);
			document.SetSpaces(true);
			document.SetQuotes(false);
			document.SetAllowKeyOnly(false);
			// The document drops a UTF-8 byte-order mark at the start of what it loads, but the
			// parser's document, which loads the whole text, drops only the text's first: before any
			// other line a mark belongs to the line. A line end ahead keeps it so here.
			const std::string data = read.text.starts_with("\xEF\xBB\xBF") ? "\n" + read.text : read.text;
			if (document.LoadData(data.data(), data.size()) < 0)
				return read;
			Ini::Document::TNamesDepend sections;
			document.GetAllSections(sections);
			if (sections.empty())
				return read;
			Ini::Document::TNamesDepend keys;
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

	bool same_ini_name(std::string_view a, std::string_view b) noexcept
	{
		const auto fold = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
		if (a.size() != b.size())
			return false;
		for (std::size_t i = 0; i < a.size(); ++i)
			if (fold(a[i]) != fold(b[i]))
				return false;
		return true;
	}
}
