#pragma once
// The INI document over narrow text, and the one set-up of its switches, which the parser and
// the line reading share so that a line means the same to both.

#include <SimpleIni.h>

namespace DKUtil::Config::detail
{
	// Section and key names compare without regard to ASCII letter case.
	using Document = CSimpleIniTempl<char, SI_NoCase<char>, SI_ConvertA<char>>;

	// Not UTF-8 until a parse says so; one value per key, on one line; spaces around "=" when
	// written; quotes kept as part of the value; a line without "=" is no key.
	inline void set_up(Document& document)
	{
		document.SetUnicode(false);
		document.SetMultiKey(false);
		document.SetMultiLine(false);
		document.SetSpaces(true);
		document.SetQuotes(false);
		document.SetAllowKeyOnly(false);
	}
}
