#pragma once
// The settings text line by line, as the parser's document reads each line: which line opens a
// section, which gives a key its value, and which the document passes over.

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace DKUtil::Config::detail
{
	struct IniLine
	{
		enum class Kind
		{
			blank,    // empty, or only blanks
			comment,  // its first character after blanks is ";" or "#"
			section,  // opens the section `section`
			key,      // gives `key` the value `value` in the section `section`
			ignored,  // anything else: the document reads nothing there (a key without "=", say)
		};
		// The texts are views into the text that ini_lines read: they are valid while it is.
		std::size_t number;  // counted from 1
		Kind kind;
		std::string_view text = {};     // the line without its line end and surrounding blanks
		std::string_view section = {};  // the section it stands in, or opens; empty before the first header
		std::string_view key = {};
		std::string_view value = {};
	};

	// A line ends at CR LF, LF or CR. A UTF-8 byte-order mark at the start is no part of the
	// first line. Each line is read by the rules of the parser's document, as a test holds
	// them against the document line by line.
	std::vector<IniLine> ini_lines(std::string_view text);
	// A string that ends with the call would leave every line's views dangling.
	template <class Text>
	requires std::is_same_v<std::remove_const_t<Text>, std::string> std::vector<IniLine> ini_lines(Text&& text)
	= delete;

	// Key lines in the document's order of sections, and of keys in a section (ASCII letters
	// folded, then each char's value): the lines it takes for one key are equivalent.
	struct KeyLineOrder
	{
		bool operator()(const IniLine* a, const IniLine* b) const noexcept;
	};

	// Whether the document takes two section or key names for one: it folds only ASCII letters.
	bool same_ini_name(std::string_view a, std::string_view b) noexcept;

	// The setting's key the player most likely meant: one that differs from the written one only
	// in letter case, or by one typo besides (a letter added, dropped or changed, or two
	// neighbours swapped); else one worded otherwise (other words or word order, a word more or
	// less, separators inside). None for a key written exactly right, too far from every key, or
	// as near to two of them. The check and the plug-in's log both ask this.
	std::optional<std::string_view> meant_key(std::string_view written, std::span<const std::string_view> keys);

	// A line that looks like a setting but that the parser reads as none: the rule written there
	// is not applied. Lines that set a setting twice are not among them: one of their values is read.
	struct UnreadSetting
	{
		enum class Why
		{
			misspelt,   // its key differs from `key` (see meant_key)
			no_equals,  // `key`, or a misspelling of it, with no "=" after it (a colon, a blank)
			// `key` written right, below a line of the same section that the document takes for
			// the same name and that names it otherwise: `named_by`.
			named_otherwise,
		};
		const IniLine* line;
		Why why;
		std::string_view key;  // the setting's key, as the parser reads it
		const IniLine* named_by = nullptr;
		// For no_equals: what follows the key, when it is a value the setting takes.
		std::string value = {};
	};

	// In the order of the lines; `keys` are the settings' keys, all of Boolean settings. The
	// findings point into `lines`.
	std::vector<UnreadSetting> unread_settings(std::span<const IniLine> lines, std::span<const std::string_view> keys);
}
