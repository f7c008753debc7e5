#include "DKUtil/Impl/Config/lines.h"
#include "win/ascii.h"
#include "win/cold.h"

#include "DKUtil/Impl/Config/values.h"

#include <algorithm>
#include <array>
#include <map>
#include <string>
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

		// The document's own reading of one line, written out: building a document for each
		// line cost more than all the rest of the account. The document reads up to a NUL byte;
		// a header needs its "]"; a key needs a name before its "="; blanks around a name or a
		// value are no part of it; quotes stay in the value.
		IniLine read_line(std::size_t number, std::string_view line, std::string_view section)
		{
			IniLine read{
				.number = number, .kind = IniLine::Kind::ignored, .text = without_blanks(line), .section = section
			};
			if (read.text.empty()) {
				read.kind = IniLine::Kind::blank;
				return read;
			}
			if (read.text.front() == ';' || read.text.front() == '#') {
				read.kind = IniLine::Kind::comment;
				return read;
			}
			auto rest = read.text.substr(0, read.text.find('\0'));
			if (rest.starts_with('[')) {
				rest.remove_prefix(1);
				const auto close = rest.find(']');
				if (close == std::string_view::npos)
					return read;
				read.kind = IniLine::Kind::section;
				read.section = without_blanks(rest.substr(0, close));
				return read;
			}
			const auto equals = rest.find('=');
			if (equals == std::string_view::npos || equals == 0)
				return read;
			read.kind = IniLine::Kind::key;
			read.key = without_blanks(rest.substr(0, equals));
			read.value = without_blanks(rest.substr(equals + 1));
			return read;
		}
	}

	ORV_COLD std::vector<IniLine> ini_lines(std::string_view text)
	{
		if (text.starts_with("\xEF\xBB\xBF"))
			text.remove_prefix(3);
		std::vector<IniLine> lines;
		lines.reserve(static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
			return c == '\n' || c == '\r';
		})) + 1);
		std::string_view section;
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
		bool same_letter(char a, char b) noexcept { return win::ascii_lower(a) == win::ascii_lower(b); }

		// At most one edit apart in any letter case, with a swap of two neighbours counting as
		// one edit. Compared in place: the account asks it of every line against every setting.
		ORV_COLD bool one_typo_apart(std::string_view a, std::string_view b)
		{
			if (a.size() > b.size())
				std::swap(a, b);
			if (b.size() - a.size() > 1)
				return false;
			std::size_t head = 0;
			while (head < a.size() && same_letter(a[head], b[head]))
				++head;
			if (head == a.size())
				return true;
			if (a.size() == b.size()) {
				const auto rest = head + 1;
				const bool changed = win::ascii_iequal(a.substr(rest), b.substr(rest));
				const bool swapped = rest < a.size() && same_letter(a[head], b[rest]) && same_letter(a[rest], b[head])
					&& win::ascii_iequal(a.substr(rest + 1), b.substr(rest + 1));
				return changed || swapped;
			}
			return win::ascii_iequal(a.substr(head), b.substr(head + 1));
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

	namespace
	{
		bool is_upper(char c) noexcept { return c >= 'A' && c <= 'Z'; }
		bool is_lower(char c) noexcept { return c >= 'a' && c <= 'z'; }
		bool is_digit(char c) noexcept { return c >= '0' && c <= '9'; }
		bool is_separator(char c) noexcept { return c == '_' || c == ' ' || c == '\t' || c == '-' || c == '.'; }

		// The type prefix: a small letter before a capital or a separator, as in bNo or b_No.
		std::string_view without_prefix(std::string_view key) noexcept
		{
			if (key.size() > 1 && is_lower(key[0]) && (is_upper(key[1]) || is_separator(key[1])))
				key.remove_prefix(1);
			return key;
		}

		// Words that say the same in a key, and words that say nothing there.
		struct Synonym
		{
			std::string_view word;
			std::array<std::string_view, 2> means;
		};
		constexpr Synonym synonyms[] = {
			{ "inside", { "in" } },
			{ "within", { "in" } },
			{ "interior", { "interiors" } },
			{ "indoors", { "in", "interiors" } },
			{ "indoor", { "in", "interiors" } },
			{ "ships", { "ship" } },
			{ "disable", { "no" } },
			{ "disallow", { "no" } },
			{ "block", { "no" } },
			{ "prevent", { "no" } },
			{ "forbid", { "no" } },
			{ "deny", { "no" } },
			{ "ft", { "fast", "travel" } },
			{ "fasttravel", { "fast", "travel" } },
		};
		constexpr std::string_view fillers[] = { "a", "an", "the", "of", "my", "your", "when", "while", "if", "is" };

		// A key folded, its type prefix dropped, one blank between words: split at separators
		// and where a capital starts a word (the last capital of a run before a small letter
		// starts one too: FTIn is FT, In).
		ORV_COLD std::string spaced_words(std::string_view key)
		{
			key = without_prefix(key);
			std::string spaced;
			for (std::size_t i = 0; i < key.size(); ++i) {
				const char c = key[i];
				const bool at_word = !spaced.empty() && spaced.back() != ' ';
				if (is_separator(c)) {
					if (at_word)
						spaced += ' ';
					continue;
				}
				if (is_upper(c) && at_word) {
					const char before = key[i - 1];
					const char after = i + 1 < key.size() ? key[i + 1] : '\0';
					if (is_lower(before) || is_digit(before) || (is_upper(before) && is_lower(after)))
						spaced += ' ';
				}
				spaced += win::ascii_lower(c);
			}
			return spaced;
		}

		// The words of spaced_words' text, synonyms made one and fillers dropped; views into that
		// text and into the synonyms.
		ORV_COLD std::vector<std::string_view> key_words(std::string_view spaced)
		{
			std::vector<std::string_view> words;
			while (!spaced.empty()) {
				const auto end = spaced.find(' ');
				const auto word = spaced.substr(0, end);
				spaced.remove_prefix(end == std::string_view::npos ? spaced.size() : end + 1);
				if (word.empty() || std::find(std::begin(fillers), std::end(fillers), word) != std::end(fillers))
					continue;
				const auto synonym = std::find_if(
					std::begin(synonyms), std::end(synonyms), [&](const Synonym& s) { return s.word == word; });
				if (synonym == std::end(synonyms)) {
					words.push_back(word);
					continue;
				}
				for (const auto meant : synonym->means)
					if (!meant.empty())
						words.push_back(meant);
			}
			return words;
		}

		// How far a key is worded from a setting's, when it most likely means that setting; none
		// when it does not. The measure: fold letter case, drop separators and the type prefix; the
		// same letters then, give or take one typo, are nearest (0). Otherwise split into words,
		// with synonyms made one (in, inside; interior, interiors; ft, fast travel) and filler
		// words (of, the) dropped, and compare the sets of words, in any order: the same words (1),
		// or one word added, dropped or off by a typo (2), with at least one word in common. A
		// word changed for another is too far: bNoFastTravelInCombat means no setting here.
		ORV_COLD std::optional<int> wording_distance(std::string_view written, std::string_view key)
		{
			const auto written_spaced = spaced_words(written);
			const auto key_spaced = spaced_words(key);
			const auto letters = [](std::string text) {
				std::erase(text, ' ');
				return text;
			};
			if (one_typo_apart(letters(written_spaced), letters(key_spaced)))
				return 0;
			const auto have = key_words(written_spaced);
			const auto want = key_words(key_spaced);
			// Keys have a few words: each written one is struck off the setting's, in any order.
			auto missing = want;
			std::vector<std::string_view> extra;
			for (const auto word : have) {
				if (const auto it = std::find(missing.begin(), missing.end(), word); it != missing.end())
					missing.erase(it);
				else
					extra.push_back(word);
			}
			if (have.size() == extra.size())
				return std::nullopt;
			if (extra.empty() && missing.empty())
				return 1;
			if (extra.size() + missing.size() == 1)
				return 2;
			if (extra.size() == 1 && missing.size() == 1 && one_typo_apart(extra.front(), missing.front()))
				return 2;
			return std::nullopt;
		}
	}

	ORV_COLD std::optional<std::string_view> meant_key(std::string_view written, std::span<const std::string_view> keys)
	{
		if (exact_key(written, keys))
			return std::nullopt;
		for (const auto key : keys)
			if (one_typo_apart(written, key))
				return key;
		// The nearest by wording; a key as near to two settings means neither for sure.
		std::optional<std::string_view> nearest;
		int distance = 0;
		bool tied = false;
		for (const auto key : keys) {
			const auto d = wording_distance(written, key);
			if (!d)
				continue;
			if (!nearest || *d < distance) {
				nearest = key;
				distance = *d;
				tied = false;
			} else if (*d == distance) {
				tied = true;
			}
		}
		return tied ? std::nullopt : nearest;
	}

	namespace
	{
		bool ini_name_less(std::string_view a, std::string_view b) noexcept
		{
			return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
				[](char x, char y) { return win::ascii_lower(x) < win::ascii_lower(y); });
		}
	}

	bool KeyLineOrder::operator()(const IniLine* a, const IniLine* b) const noexcept
	{
		if (ini_name_less(a->section, b->section))
			return true;
		if (ini_name_less(b->section, a->section))
			return false;
		return ini_name_less(a->key, b->key);
	}

	ORV_COLD std::vector<UnreadSetting> unread_settings(
		std::span<const IniLine> lines, std::span<const std::string_view> keys)
	{
		using Why = UnreadSetting::Why;
		std::vector<UnreadSetting> found;
		// The document holds the lines of one section and key, in any letter case, as one key,
		// spelt as its first line spells it.
		std::map<const IniLine*, const IniLine*, KeyLineOrder> first_of;
		for (const auto& line : lines) {
			if (line.kind == IniLine::Kind::ignored) {
				const auto end = line.text.find_first_of(" \t:");
				const auto word = line.text.substr(0, end);
				const auto key = exact_key(word, keys) ? exact_key(word, keys) : meant_key(word, keys);
				if (!key)
					continue;
				const auto rest
					= end == std::string_view::npos ? std::string_view() : trimmed_value(line.text.substr(end));
				found.push_back({ .line = &line,
					.why = Why::no_equals,
					.key = *key,
					.value = parse_bool(rest) ? std::string(rest) : std::string() });
				continue;
			}
			if (line.kind != IniLine::Kind::key)
				continue;
			const auto& named = *first_of.try_emplace(&line, &line).first->second;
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
