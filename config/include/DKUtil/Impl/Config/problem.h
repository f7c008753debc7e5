#pragma once
// A report of the parser as a value: its text, and what kind of problem it tells of. Whoever
// gives advice on a report picks it by the kind, never by the text's wording.

#include <cstddef>
#include <string>

namespace DKUtil::Config::detail
{
	enum class ProblemKind
	{
		load_failed,      // the file could not be opened or read, or its text not loaded
		nul_bytes,        // the file holds NUL bytes: most likely UTF-16 saved without a byte-order mark
		value_mismatch,   // a value does not convert to its setting's type
		save_failed,      // the document could not be serialised
		generate_failed,  // the document refused a default value
		write_failed,     // the file could not be written
		unexpected,       // an exception caught as a last resort: out of memory, mostly
	};

	struct Problem
	{
		ProblemKind kind;
		std::string detail;    // the text as the box and the log show it
		std::string key{};     // the key it concerns, where there is one
		std::size_t line = 0;  // the file's line it concerns, counted from 1; 0 where there is none
	};
}
