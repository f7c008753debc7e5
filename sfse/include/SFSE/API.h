#pragma once
// Fetches and keeps the host's interfaces for the life of the process.

#include "DKUtil/Logger.h"
#include "SFSE/Interfaces.h"

namespace SFSE
{
	// Fills the interface store from the load interface once; later calls do nothing.
	void Init(const LoadInterface* intfc);

	PluginHandle GetPluginHandle();
	const MessagingInterface* GetMessagingInterface();
	const TrampolineInterface* GetTrampolineInterface();

	namespace detail
	{
		// One query with its version check. An interface newer than the plug-in knows is
		// still returned and used, with a warning.
		template <class T> T* QueryInterface(const LoadInterface* intfc, std::uint32_t id)
		{
			auto* result = static_cast<T*>(intfc->query_interface(id));
			if (result && result->interface_version > T::kKnownVersion)
				logs::warn("interface definition is out of date");
			return result;
		}
	}
}
