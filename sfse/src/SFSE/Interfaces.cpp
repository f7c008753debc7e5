#include "SFSE/API.h"

#include "DKUtil/Logger.h"

namespace SFSE
{
	bool MessagingInterface::RegisterListener(const char* sender, EventCallback listener)
	{
		const auto* messaging = GetMessagingInterface();
		if (!messaging) {
			// A host without messaging never tells the plug-in when to install its hooks.
			logs::error("Failed to register messaging listener for {}: the host offers no messaging interface", sender);
			return false;
		}
		const bool registered = messaging->register_listener(GetPluginHandle(), sender, listener);
		if (!registered)
			logs::error("Failed to register messaging listener for {}", sender);
		return registered;
	}
}
