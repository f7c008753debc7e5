/*
 * Turns the parsed lines of an ini file into findings about lines that have no effect, each with a
 * line number, a mark and a message, plus advice where there is something to correct. account
 * first gathers key lines into groups that count as one key of one section, then picks the line
 * that counts within each group, and last compares those picks across sections. Ignored lines and
 * groups whose name is not a known key go through sets_nothing, which asks unread_settings' result
 * whether the line looks like a setting. The groups and the unread entries hold pointers into the
 * caller's lines, so that storage must stay in place throughout.
 */
#include "keys.h"

#include "DKUtil/Impl/Config/values.h"

#include <fmt/format.h>

#include <algorithm>
#include <map>
#include <string>

namespace check
{
	namespace
	{
		using DKUtil::Config::detail::IniLine;
		using DKUtil::Config::detail::UnreadSetting;
		using Mark = LineFinding::Mark;

		constexpr std::string_view not_applied = "; the rule written there is not applied";

		std::string where(std::string_view section)
		{
			return section.empty() ? std::string("the lines before the first section")
								   : fmt::format("section [{}]", section);
		}

		// Compares exactly, case included, so a key that differs only in case is not a known one.
		bool is_key(std::string_view written, std::span<const std::string_view> keys)
		{
			return std::find(keys.begin(), keys.end(), written) != keys.end();
		}

		// The lines that the document holds as one key of one section, by the first of them:
		// its spelling names the key, the last one's value is its value.
		using Groups = std::map<const IniLine*, std::vector<const IniLine*>, DKUtil::Config::detail::KeyLineOrder>;

		// Expects unread.line to be set, and unread.named_by too when the reason is
		// named_otherwise, since both are dereferenced unchecked.
		LineFinding unread_finding(const UnreadSetting& unread, const std::string& copy)
		{
			const auto& line = *unread.line;
			switch (unread.why) {
			case UnreadSetting::Why::no_equals:
				// With no value recognised on the line, the advice offers both the true and the
				// false form; otherwise it repeats the value found.
				return { line.number, Mark::fail,
					fmt::format("line {}: {} sets nothing: Orvelline reads a setting only from a line with \"=\"{}",
						line.number, line.text, not_applied),
					unread.value.empty()
						? fmt::format("write the line as {} = true or {} = false in {}", unread.key, unread.key, copy)
						: fmt::format("write the line as {} = {} in {}", unread.key, unread.value, copy) };
			case UnreadSetting::Why::named_otherwise:
				return { line.number, Mark::fail,
					fmt::format("line {}: {} = {} is not read: line {} names the same key first in {}, as {}, and the "
								"key counts as written there{}",
						line.number, line.key, line.value, unread.named_by->number, where(line.section),
						unread.named_by->key, not_applied),
					fmt::format(
						"write {} only once in {} of {}, written exactly so", line.key, where(line.section), copy) };
			// Leaves the switch for the return below, which also gives a result for any reason not
			// listed here.
			case UnreadSetting::Why::misspelt: break;
			}
			return { line.number, Mark::fail,
				fmt::format("line {}: {} in {} is not read: Orvelline reads {}, written exactly so{}", line.number,
					line.key, where(line.section), unread.key, not_applied),
				fmt::format("write {} in place of {} in {}", unread.key, line.key, copy) };
		}
	}

	// A line gets at most one finding, and a line whose setting takes effect gets none.
	std::vector<LineFinding> account(
		std::span<const IniLine> lines, std::span<const std::string_view> keys, const std::string& copy)
	{
		const auto unread = DKUtil::Config::detail::unread_settings(lines, keys);
		std::vector<LineFinding> found;
		// A line that sets no setting: a failure when it looks like one, else a note.
		const auto sets_nothing = [&](const IniLine& line, std::string_view what) {
			// The unread lines come in the order of the lines, so a search halves them.
			const auto it = std::lower_bound(unread.begin(), unread.end(), &line,
				[](const UnreadSetting& u, const IniLine* l) { return u.line < l; });
			// lower_bound gives the first entry not before this line, which may belong to a later
			// one, so identity is checked before it is used.
			if (it != unread.end() && it->line == &line)
				found.push_back(unread_finding(*it, copy));
			else
				found.push_back({ line.number, Mark::info,
					fmt::format("line {}: {} is not read by Orvelline", line.number, what) });
		};
		Groups groups;
		for (const auto& line : lines) {
			if (line.kind == IniLine::Kind::key)
				groups.try_emplace(&line).first->second.push_back(&line);
			else if (line.kind == IniLine::Kind::ignored)
				sets_nothing(line, line.text);
		}

		// Per setting, the last line of each section that sets it, in the order Parse reads them.
		std::map<std::string_view, std::vector<const IniLine*>> read_in_order;
		for (const auto& [name, group] : groups) {
			const auto& named = *group.front();
			// The first line's spelling decides for the whole group: if it is not a known key, a
			// correctly spelt line further down is reported as unread too.
			if (!is_key(named.key, keys)) {
				for (const auto* line : group)
					sets_nothing(*line, fmt::format("{} in {}", line->key, where(line->section)));
				continue;
			}
			const auto* last = group.back();
			for (const auto* line : group)
				if (line != last)
					found.push_back({ line->number, Mark::warn,
						fmt::format("line {}: {} = {} does not count: the same key stands again in {}, on line {}, "
									"and Orvelline reads only the last one",
							line->number, line->key, line->value, where(line->section), last->number),
						fmt::format("write {} only once in {} of {}, with the value you mean", named.key,
							where(line->section), copy) });
			// The find cannot miss, as is_key has already matched this name.
			read_in_order[*std::find(keys.begin(), keys.end(), named.key)].push_back(last);
		}

		// A value that does not convert leaves the one read before it standing; its own report
		// says so.
		for (const auto& [key, read] : read_in_order) {
			const auto converts
				= [](const IniLine* line) { return DKUtil::Config::detail::parse_bool(line->value).has_value(); };
			// Searches from the back, since a later section overrides an earlier one. If sections
			// A and B hold true and false and C a value that does not convert, B wins, A gets the
			// warning and C is passed over.
			const auto winner = std::find_if(read.rbegin(), read.rend(), converts);
			if (winner == read.rend())
				continue;
			for (const auto* line : read)
				if (line != *winner && converts(line))
					found.push_back({ line->number, Mark::warn,
						fmt::format("line {}: {} = {} in {} does not count: {} stands in {} too, on line {}, and "
									"Orvelline reads that one, as it reads the sections in the order of their names",
							line->number, line->key, line->value, where(line->section), key, where((*winner)->section),
							(*winner)->number),
						fmt::format("write {} in one section only of {}, with the value you mean", key, copy) });
		}
		// Findings were added by group and then by key, so they are put back into the order of the
		// file.
		std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.line < b.line; });
		return found;
	}
}
