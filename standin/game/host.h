#pragma once
// The stand-in script-extender host: the records the plug-in reads, with per-run behaviour a
// test chooses on the command line.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace standin
{
	struct HostOptions
	{
		bool withhold[5] = {};                          // by interface number 1..4
		std::uint32_t versions[5] = { 0, 1, 1, 2, 1 };  // reported interface versions
		bool refuse_listener = false;
		bool null_block = false;  // the trampoline interface hands out no block
		// Reserve every free stretch within reach of the game's code, so that only the host's
		// block (if it gives one) can hold the plug-in's stubs.
		bool fill_near_code = false;
		bool far_block = false;  // the host's block lies beyond a relative call's reach
	};

	struct Message
	{
		const char* sender;
		std::uint32_t type;
		std::uint32_t data_length;
		void* data;
	};
	using Listener = void (*)(Message*);

	struct LoadInterface
	{
		std::uint32_t sfse_version;
		std::uint32_t runtime_version;
		std::uint32_t editor_version;
		std::uint32_t is_editor;
		void* (*query_interface)(std::uint32_t id);
		std::uint32_t (*get_plugin_handle)();
		std::uint32_t (*get_release_index)();
	};

	void host_init(const HostOptions& options);
	LoadInterface* host_load_interface();
	// Delivers one message of the type to every listener registered for "SFSE"; answers how long
	// the listeners took, in milliseconds.
	double host_send(std::uint32_t type);
	// Delivers a null message pointer, as a faulty host might.
	void host_send_null();
	// The host's trampoline block (null until handed out), of host_block_size bytes.
	std::uint8_t* host_block();
	constexpr std::size_t host_block_size = 0x10000;
	constexpr std::uint32_t plugin_handle = 7;
}
