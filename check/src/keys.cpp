#include "keys.h"

#include "DKUtil/Impl/Config/ini.h"
#include "DKUtil/Impl/Config/values.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <string>
#include <utility>

namespace check
{
	namespace
	{
		std::string lower(std::string_view text)
		{
			std::string out(text);
			for (auto& c : out)
				c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
			return out;
		}

		// At most one edit apart, with a swap of two neighbours counting as one edit.
		bool one_typo_apart(std::string_view a, std::string_view b)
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

		// What follows a key on a line without "=": the blanks and a colon before a value go.
		std::string trim_value(std::string_view text)
		{
			const auto first = text.find_first_not_of(" \t:");
			if (first == std::string_view::npos)
				return {};
			return std::string(text.substr(first, text.find_last_not_of(" \t") - first + 1));
		}

		using DKUtil::Config::detail::IniLine;

		std::string where(const std::string& section)
		{
			return section.empty() ? std::string("the lines before the first section")
								   : fmt::format("section [{}]", section);
		}

		bool is_key(std::string_view written, std::span<const std::string_view> keys)
		{
			return std::find(keys.begin(), keys.end(), written) != keys.end();
		}

		// The document's own order of sections, and of keys in a section: what it holds as one
		// name sorts as one.
		struct DocumentOrder
		{
			bool operator()(
				const std::pair<std::string, std::string>& a, const std::pair<std::string, std::string>& b) const
			{
				const SI_NoCase<char> less;
				if (less(a.first.c_str(), b.first.c_str()))
					return true;
				if (less(b.first.c_str(), a.first.c_str()))
					return false;
				return less(a.second.c_str(), b.second.c_str());
			}
		};

		// The lines that the document holds as one key of one section: the first one's spelling
		// names it, the last one's value is its value.
		using Groups = std::map<std::pair<std::string, std::string>, std::vector<const IniLine*>, DocumentOrder>;

		void no_equals(const IniLine& line, std::span<const std::string_view> keys, const std::string& copy,
			std::vector<LineFinding>& found)
		{
			const auto end = line.text.find_first_of(" \t:");
			const std::string_view word = std::string_view(line.text).substr(0, end);
			const auto key = is_key(word, keys) ? std::optional(word) : meant_key(word, keys);
			if (!key) {
				found.push_back(
					{ line.number, fmt::format("line {}: {} is not read by Orvelline", line.number, line.text) });
				return;
			}
			const auto rest = end == std::string::npos ? std::string() : trim_value(line.text.substr(end));
			const auto value = DKUtil::Config::detail::parse_bool(rest) ? rest : std::string();
			found.push_back({ line.number,
				fmt::format("line {}: {} sets nothing: Orvelline reads a setting only from a line with \"=\"",
					line.number, line.text),
				value.empty() ? fmt::format("write the line as {} = true or {} = false in {}", *key, *key, copy)
							  : fmt::format("write the line as {} = {} in {}", *key, value, copy) });
		}
	}

	std::optional<std::string_view> meant_key(std::string_view written, std::span<const std::string_view> keys)
	{
		const auto folded = lower(written);
		for (const auto key : keys) {
			if (key == written)
				return std::nullopt;
		}
		for (const auto key : keys) {
			if (one_typo_apart(folded, lower(key)))
				return key;
		}
		return std::nullopt;
	}

	std::vector<LineFinding> account(
		std::span<const IniLine> lines, std::span<const std::string_view> keys, const std::string& copy)
	{
		std::vector<LineFinding> found;
		Groups groups;
		for (const auto& line : lines) {
			if (line.kind == IniLine::Kind::key)
				groups[{ line.section, line.key }].push_back(&line);
			else if (line.kind == IniLine::Kind::ignored)
				no_equals(line, keys, copy, found);
		}

		// Per setting, the last line of each section that sets it, in the order Parse reads them.
		std::map<std::string_view, std::vector<const IniLine*>> read_in_order;
		for (const auto& [name, group] : groups) {
			const auto& named = *group.front();
			if (!is_key(named.key, keys)) {
				for (const auto* line : group) {
					if (is_key(line->key, keys))
						found.push_back({ line->number,
							fmt::format("line {}: {} = {} is not read: line {} names the same key first in {}, as {}, "
										"and the key counts as written there",
								line->number, line->key, line->value, named.number, where(line->section), named.key),
							fmt::format("write {} only once in {} of {}, written exactly so", line->key,
								where(line->section), copy) });
					else if (const auto meant = meant_key(line->key, keys))
						found.push_back({ line->number,
							fmt::format("line {}: {} in {} is not read: Orvelline reads {}, written exactly so",
								line->number, line->key, where(line->section), *meant),
							fmt::format("write {} in place of {} in {}", *meant, line->key, copy) });
					else
						found.push_back({ line->number,
							fmt::format("line {}: {} in {} is not read by Orvelline", line->number, line->key,
								where(line->section)) });
				}
				continue;
			}
			const auto* last = group.back();
			for (const auto* line : group)
				if (line != last)
					found.push_back({ line->number,
						fmt::format("line {}: {} = {} does not count: the same key stands again in {}, on line {}, "
									"and Orvelline reads only the last one",
							line->number, line->key, line->value, where(line->section), last->number),
						fmt::format("write {} only once in {} of {}, with the value you mean", named.key,
							where(line->section), copy) });
			read_in_order[*std::find(keys.begin(), keys.end(), named.key)].push_back(last);
		}

		// A value that does not convert leaves the one read before it standing; its own report
		// says so.
		for (const auto& [key, read] : read_in_order) {
			const auto converts
				= [](const IniLine* line) { return DKUtil::Config::detail::parse_bool(line->value).has_value(); };
			const auto winner = std::find_if(read.rbegin(), read.rend(), converts);
			if (winner == read.rend())
				continue;
			for (const auto* line : read)
				if (line != *winner && converts(line))
					found.push_back({ line->number,
						fmt::format("line {}: {} = {} in {} does not count: {} stands in {} too, on line {}, and "
									"Orvelline reads that one, as it reads the sections in the order of their names",
							line->number, line->key, line->value, where(line->section), key, where((*winner)->section),
							(*winner)->number),
						fmt::format("write {} in one section only of {}, with the value you mean", key, copy) });
		}
		std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.line < b.line; });
		return found;
	}
}
