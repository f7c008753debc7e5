#include "shown_on_failure.h"

#include <iostream>

namespace e2e
{
	ShownOnFailure::~ShownOnFailure()
	{
		if (_mark.failed_since())
			std::cout << _what << ":\n" << _text << (_text.ends_with('\n') ? "" : "\n") << std::flush;
	}
}
