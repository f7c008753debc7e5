#include "addrlib_setup.h"

namespace standin
{
	void addrlib_usage() {}
	bool addrlib_option(const std::string&, const OptionValue&) { return false; }
	void addrlib_setup() {}
}
