// The plug-in's surface for the host: its version record and its load entry.

#include "DKUtil/Logger.h"
#include "SFSE/API.h"
#include "SFSE/Trampoline.h"
#include "plugin/hooks.h"
#include "plugin/settings.h"
#include "orvelline/names.h"
#include "orvelline_version.h"

#include <cstdint>
#include <exception>
#include <string>
#include <string_view>

namespace
{
	constexpr const char* plugin_name = ORVELLINE_PRODUCT_NAME;

	void log_exception(std::string_view where, std::string_view what) noexcept
	{
		try {
			logs::error("{} failed: {}", where, what);
		} catch (...) { }
	}

	// Called from the host's frames, which must see no exception; a faulty host may send null.
	void on_host_message(SFSE::MessagingInterface::Message* message) noexcept
	{
		if (!message)
			return;
		try {
			if (message->type == SFSE::MessagingInterface::kPostLoad)
				plugin::install_hooks();
		} catch (const std::exception& e) {
			log_exception("The message listener", e.what());
		} catch (...) {
			log_exception("The message listener", "an unknown exception");
		}
	}

	constexpr std::size_t trampoline_size = 64;

	// The host's block when it has one to give, else one of the plug-in's own near the game's code.
	void give_trampoline_memory()
	{
		auto& trampoline = SFSE::default_trampoline();
		if (const auto* host = SFSE::GetTrampolineInterface()) {
			if (void* block = host->allocate_from_branch_pool(SFSE::GetPluginHandle(), trampoline_size)) {
				trampoline.assign_memory(block, trampoline_size);  // the block stays the host's
				return;
			}
		}
		trampoline.create(trampoline_size);
	}
}

struct PluginVersionData
{
	std::uint32_t record_version;
	std::uint32_t plugin_version;
	char name[256];
	char author[256];
	std::uint32_t address_independence;
	std::uint32_t structure_compatibility;
	std::uint32_t compatible_versions[16];
	std::uint32_t minimum_host_version;
	std::uint32_t reserved[2];
};
static_assert(sizeof(PluginVersionData) == 0x25C);

extern "C" __declspec(dllexport) constinit const PluginVersionData SFSEPlugin_Version = {
	.record_version = 1,
	.plugin_version = orvelline::plugin_version_packed,
	.name = ORVELLINE_PRODUCT_NAME,
	.author = "Corvenna",
	.address_independence = 1u << 1,     // every game address comes from the address library
	.structure_compatibility = 1u << 2,  // two game structures are read at fixed offsets
	.compatible_versions = { orvelline::game_runtime_packed },
	.minimum_host_version = 0,
	.reserved = {},
};

extern "C" __declspec(dllexport) bool SFSEPlugin_Load(const SFSE::LoadInterface* intfc)
{
	// An exception here would unwind into the host and end the game; without the plug-in the
	// host goes on.
	try {
		SFSE::Init(intfc);
		DKUtil::Logger::Init(plugin_name, std::to_string(orvelline::plugin_version));
		logs::info("{} v{} loaded", plugin_name, orvelline::plugin_version);

		give_trampoline_memory();

		SFSE::MessagingInterface::RegisterListener("SFSE", on_host_message);

		settings::load_settings();
		return true;
	} catch (const std::exception& e) {
		log_exception("SFSEPlugin_Load", e.what());
	} catch (...) {
		log_exception("SFSEPlugin_Load", "an unknown exception");
	}
	return false;
}
