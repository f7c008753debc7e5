#include "SFSE/API.h"

#include "DKUtil/Logger.h"
#include "REL/Module.h"
#include "diag/report.h"

#include <mutex>

namespace SFSE
{
	namespace
	{
		struct HostInterfaces
		{
			PluginHandle plugin_handle = kInvalidPluginHandle;
			TrampolineInterface* trampoline = nullptr;
			MessagingInterface* messaging = nullptr;
			MenuInterface* menu = nullptr;  // fetched and kept, not used
			TaskInterface* task = nullptr;  // fetched and kept, not used
			std::mutex lock;
			bool initialised = false;
		};

		HostInterfaces& host_interfaces()
		{
			static HostInterfaces store;
			return store;
		}
	}

	namespace detail
	{
		void warn_out_of_date(std::source_location where)
		{
			DKUtil::Logger::detail::write(
				where, DKUtil::Logger::level::warn, "interface definition is out of date", {});
		}
	}

	void Init(const LoadInterface* intfc)
	{
		if (!intfc)
			report_fatal("interface is null");

		// The first module request: a game image the plug-in cannot read shows now, at load,
		// before anything is patched.
		(void)REL::Module::get();

		auto& store = host_interfaces();
		const std::lock_guard guard(store.lock);
		if (store.initialised)
			return;
		store.plugin_handle = intfc->get_plugin_handle();
		store.messaging = detail::QueryInterface<MessagingInterface>(intfc, MessagingInterface::kId);
		store.trampoline = detail::QueryInterface<TrampolineInterface>(intfc, TrampolineInterface::kId);
		store.menu = detail::QueryInterface<MenuInterface>(intfc, MenuInterface::kId);
		store.task = detail::QueryInterface<TaskInterface>(intfc, TaskInterface::kId);
		store.initialised = true;
	}

	PluginHandle GetPluginHandle() { return host_interfaces().plugin_handle; }
	const MessagingInterface* GetMessagingInterface() { return host_interfaces().messaging; }
	const TrampolineInterface* GetTrampolineInterface() { return host_interfaces().trampoline; }
}
