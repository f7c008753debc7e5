#pragma once
// The script-extender host's records, as far as the plug-in reads them. Fields the plug-in
// never touches are kept as padding so the offsets the host publishes stay where they are.

#include <cstddef>
#include <cstdint>

namespace SFSE
{
	using PluginHandle = std::uint32_t;
	inline constexpr PluginHandle kInvalidPluginHandle = 0xFFFFFFFF;

	struct LoadInterface
	{
		std::uint32_t host_fields[4];
		void* (*query_interface)(std::uint32_t id);  // byte 16
		PluginHandle (*get_plugin_handle)();         // byte 24
	};
	static_assert(offsetof(LoadInterface, query_interface) == 16);
	static_assert(offsetof(LoadInterface, get_plugin_handle) == 24);

	struct MessagingInterface
	{
		struct Message
		{
			const char* sender;
			std::uint32_t type;  // byte 8
			std::uint32_t data_length;
			void* data;
		};
		using EventCallback = void (*)(Message*);

		static constexpr std::uint32_t kId = 1;
		static constexpr std::uint32_t kKnownVersion = 1;
		// The host's message once it has loaded every plug-in; the plug-in installs its hooks on it.
		static constexpr std::uint32_t kPostLoad = 0;

		// Registers through the messaging interface kept by SFSE::Init, with the stored
		// plug-in handle; logs a refusal.
		static bool RegisterListener(const char* sender, EventCallback listener);

		std::uint32_t interface_version;
		bool (*register_listener)(PluginHandle, const char* sender, EventCallback);  // byte 8
	};
	static_assert(offsetof(MessagingInterface::Message, type) == 8);
	static_assert(offsetof(MessagingInterface, register_listener) == 8);

	struct TrampolineInterface
	{
		static constexpr std::uint32_t kId = 2;
		static constexpr std::uint32_t kKnownVersion = 1;

		std::uint32_t interface_version;
		void* (*allocate_from_branch_pool)(PluginHandle, std::uint64_t size);  // byte 8
	};
	static_assert(offsetof(TrampolineInterface, allocate_from_branch_pool) == 8);

	struct MenuInterface
	{
		static constexpr std::uint32_t kId = 3;
		static constexpr std::uint32_t kKnownVersion = 2;
		std::uint32_t interface_version;
	};

	struct TaskInterface
	{
		static constexpr std::uint32_t kId = 4;
		static constexpr std::uint32_t kKnownVersion = 1;
		std::uint32_t interface_version;
	};
}
