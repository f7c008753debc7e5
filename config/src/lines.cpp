#include "DKUtil/Impl/Config/lines.h"
#include "win/ascii.h"
#include "win/cold.h"

#include "DKUtil/Impl/Config/document.h"
#include "DKUtil/Impl/Config/values.h"

#include <algorithm>
#include <map>
#include <utility>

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
			// The document drops a UTF-8 byte-order mark at the start of what it loads, but the
			// parser's document, which loads the whole text, drops only the text's first: before any
			// other line a mark belongs to the line. A line end ahead keeps it so here.
			const std::string data = read.text.starts_with("\xEF\xBB\xBF") ? "\n" + read.text : read.text;
			if (document.LoadData(data.data(), data.size()) < 0)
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

	namespace
	{
		// At most one edit apart, with a swap of two neighbours counting as one edit.
		ORV_COLD bool one_typo_apart(std::string_view a, std::string_view b)
		{
			if (a.size() > b.size())
				std::swap(a, b);
			std::size_t head = 0;
			while (head < a.size() && a[head] == b[head])
				++head;
			if (head == a.size())
				return b.size() - a.size() <= 1;
			if (a.size() == b.size()) {
				const auto rest = head + 1;
				const bool changed = a.substr(rest) == b.substr(rest);
				const bool swapped = rest < a.size() && a[head] == b[rest] && a[rest] == b[head]
					&& a.substr(rest + 1) == b.substr(rest + 1);
				return changed || swapped;
			}
			return b.size() - a.size() == 1 && a.substr(head) == b.substr(head + 1);
		}

		// The key itself, as the settings spell it; none for a key that is not one of them.
		ORV_COLD std::optional<std::string_view> exact_key(
			std::string_view written, std::span<const std::string_view> keys)
		{
			for (const auto key : keys)
				if (key == written)
					return key;
			return std::nullopt;
		}

		// What follows a key on a line without "=": the blanks and a colon before a value go.
		ORV_COLD std::string_view trimmed_value(std::string_view text)
		{
			const auto first = text.find_first_not_of(" \t:");
			if (first == std::string_view::npos)
				return {};
			return text.substr(first, text.find_last_not_of(" \t") - first + 1);
		}
	}

	ORV_COLD std::optional<std::string_view> meant_key(std::string_view written, std::span<const std::string_view> keys)
	{
		if (exact_key(written, keys))
			return std::nullopt;
		const auto folded = win::ascii_lowered(written);
		for (const auto key : keys)
			if (one_typo_apart(folded, win::ascii_lowered(key)))
				return key;
		return std::nullopt;
	}

	ORV_COLD std::vector<UnreadSetting> unread_settings(
		std::span<const IniLine> lines, std::span<const std::string_view> keys)
	{
		using Why = UnreadSetting::Why;
		std::vector<UnreadSetting> found;
		// The document holds the lines of one section and key, in any letter case, as one key,
		// spelt as its first line spells it.
		std::map<std::pair<std::string, std::string>, const IniLine*> first_of;
		for (const auto& line : lines) {
			if (line.kind == IniLine::Kind::ignored) {
				const auto end = line.text.find_first_of(" \t:");
				const auto word = std::string_view(line.text).substr(0, end);
				const auto key = exact_key(word, keys) ? exact_key(word, keys) : meant_key(word, keys);
				if (!key)
					continue;
				const auto rest = end == std::string::npos ? std::string_view()
														   : trimmed_value(std::string_view(line.text).substr(end));
				found.push_back({ .line = &line,
					.why = Why::no_equals,
					.key = *key,
					.value = parse_bool(rest) ? std::string(rest) : std::string() });
				continue;
			}
			if (line.kind != IniLine::Kind::key)
				continue;
			const auto& named
				= *first_of.try_emplace({ win::ascii_lowered(line.section), win::ascii_lowered(line.key) }, &line)
					   .first->second;
			// Read, once or more: the parser takes one of the values.
			if (exact_key(named.key, keys))
				continue;
			if (const auto key = exact_key(line.key, keys))
				found.push_back({ .line = &line, .why = Why::named_otherwise, .key = *key, .named_by = &named });
			else if (const auto meant = meant_key(line.key, keys))
				found.push_back({ .line = &line, .why = Why::misspelt, .key = *meant });
		}
		return found;
	}
}
