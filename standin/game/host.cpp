#include "host.h"

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace standin
{
	namespace
	{
		HostOptions options;
		LoadInterface load{};
		std::vector<Listener> listeners;
		std::uint8_t* block = nullptr;

		struct Messaging
		{
			std::uint32_t version;
			bool (*register_listener)(std::uint32_t handle, const char* sender, Listener listener);
			bool (*dispatch)(std::uint32_t, std::uint32_t, void*, std::uint32_t, const char*);
		} messaging{};

		struct Trampoline
		{
			std::uint32_t version;
			void* (*allocate_from_branch_pool)(std::uint32_t handle, std::uint64_t size);
			void* (*allocate_from_local_pool)(std::uint32_t handle, std::uint64_t size);
		} trampoline{};

		struct Plain
		{
			std::uint32_t version;
			void* reserved[4];
		} menu{}, task{};

		bool register_listener(std::uint32_t handle, const char* sender, Listener listener)
		{
			std::printf("host: register listener handle=%u sender=%s -> %s\n", handle, sender ? sender : "(null)",
				options.refuse_listener ? "refused" : "registered");
			if (options.refuse_listener || !sender || std::strcmp(sender, "SFSE") != 0)
				return false;
			listeners.push_back(listener);
			return true;
		}

		// The real host keeps a pool near the game's code; the stand-in reserves one below
		// the executable's image, within reach of a relative call.
		std::uint8_t* reserve_pool_near_game()
		{
			const auto base = reinterpret_cast<std::uintptr_t>(::GetModuleHandleW(nullptr));
			for (std::uintptr_t step = 1; step < 512; ++step) {
				const auto candidate = reinterpret_cast<void*>(base - step * 0x100000);
				if (void* p = ::VirtualAlloc(candidate, 0x10000, MEM_RESERVE | MEM_COMMIT, PAGE_EXECUTE_READWRITE))
					return static_cast<std::uint8_t*>(p);
			}
			return nullptr;
		}

		void* allocate_from_branch_pool(std::uint32_t handle, std::uint64_t size)
		{
			std::printf("host: branch pool request handle=%u size=%llu -> %s\n", handle,
				static_cast<unsigned long long>(size), options.null_block ? "null" : "block");
			if (options.null_block)
				return nullptr;
			if (!block)
				block = reserve_pool_near_game();
			if (block)
				std::memset(block, 0x5A, 0x10000);  // not 0xCC, so the plug-in's own fill shows
			return block;
		}

		void* query_interface(std::uint32_t id)
		{
			const bool offered = id >= 1 && id <= 4 && !options.withhold[id];
			std::printf("host: query interface %u -> %s\n", id, offered ? "offered" : "none");
			if (!offered)
				return nullptr;
			void* records[5] = { nullptr, &messaging, &trampoline, &menu, &task };
			return records[id];
		}

		std::uint32_t get_plugin_handle() { return plugin_handle; }
		std::uint32_t get_release_index() { return 1; }
	}

	void host_init(const HostOptions& chosen)
	{
		options = chosen;
		messaging.version = options.versions[1];
		messaging.register_listener = register_listener;
		trampoline.version = options.versions[2];
		trampoline.allocate_from_branch_pool = allocate_from_branch_pool;
		menu.version = options.versions[3];
		task.version = options.versions[4];
		load = { 0x00010000, 0x010A0200, 0, 0, query_interface, get_plugin_handle, get_release_index };
	}

	LoadInterface* host_load_interface() { return &load; }

	void host_send(std::uint32_t type)
	{
		Message message{ "SFSE", type, 0, nullptr };
		std::printf("host: message type=%u to %zu listener(s)\n", type, listeners.size());
		for (auto listener : listeners)
			listener(&message);
	}

	std::uint8_t* host_block() { return block; }
}
