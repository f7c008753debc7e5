#pragma once
// Fetches and keeps the host's interfaces for the life of the process.

#include "SFSE/Interfaces.h"

#include <cstdint>
#include <source_location>

namespace SFSE
{
	// Fills the interface store from the load interface once; later calls do nothing.
	void Init(const LoadInterface* intfc);

	PluginHandle GetPluginHandle();
	const MessagingInterface* GetMessagingInterface();
	const TrampolineInterface* GetTrampolineInterface();

	namespace detail
	{
		// Out of line, so that the query's includers need not see the log; the entry still
		// names the query's line.
		void warn_out_of_date(std::source_location where = std::source_location::current());

		// One query with its version check. An interface newer than the plug-in knows is
		// still returned and used, with a warning.
		template <class T> T* QueryInterface(const LoadInterface* intfc, std::uint32_t id)
		{
			auto* result = static_cast<T*>(intfc->query_interface(id));
			if (result && result->interface_version > T::kKnownVersion)
				warn_out_of_date();
			return result;
		}
	}
}
