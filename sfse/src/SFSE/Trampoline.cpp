// The trampoline: its block near the game, the stubs in it, the branches through them, and the
// lifting of a code page's protection for a patch.

#include "SFSE/Trampoline.h"

#include "DKUtil/Logger.h"
#include "REL/Module.h"
#include "SFSE/TrampolineCode.h"
#include "diag/report.h"
#include "win/memory.h"
#include "win/threads.h"

#include <atomic>
#include <cstring>

namespace SFSE
{
	void Trampoline::assign_memory(win::unique_virtual new_block, std::size_t new_capacity)
	{
		void* const start = new_block.get();
		assign_memory(start, new_capacity);
		owned = std::move(new_block);
	}

	void Trampoline::assign_memory(void* new_block, std::size_t new_capacity)
	{
		if (new_block)
			std::memset(new_block, 0xCC, new_capacity);
		reset();
		block = static_cast<std::byte*>(new_block);
		capacity = new_capacity;
		used = 0;
		log_stats();
	}

	void Trampoline::reset()
	{
		owned.reset();
		branch_stubs.clear();
		extra_stubs.clear();
		block = nullptr;
		capacity = 0;
		used = 0;
	}

	std::byte* Trampoline::do_allocate(std::uint64_t size)
	{
		if (capacity - used < size)
			report_fatal("Failed to handle allocation request");
		std::byte* result = block + used;
		used += size;
		return result;
	}

	bool Trampoline::write_5branch(std::uint64_t source, std::uint64_t destination, std::uint8_t opcode)
	{
		auto found = branch_stubs.find(destination);
		if (found == branch_stubs.end()) {
			std::byte* stub = do_allocate(detail::stub_size);
			log_stats();
			found = branch_stubs.emplace(destination, stub).first;
		}
		std::byte* stub = found->second;

		const auto displacement = detail::branch_displacement(source, reinterpret_cast<std::uint64_t>(stub));
		if (!displacement)
			report_fatal("displacement is out of range");

		// The stub holds its final bytes before any thread can reach it through the site.
		const auto stub_bytes = detail::encode_stub(destination);
		std::memcpy(stub, stub_bytes.data(), stub_bytes.size());

		const auto site_bytes = detail::encode_site(opcode, *displacement);
		const auto patched = detail::patch_code(source, site_bytes.data(), site_bytes.size());
		// A silently missing hook would leave the plug-in claiming to work while the game's
		// checks go unrestricted.
		if (patched.unprotect_failed)
			logs::error("failed to patch the call at 0x{:X}: {}", source,
				win::failed_with_code("VirtualProtect", *patched.unprotect_failed));
		if (patched.hold_failed)
			logs::error("failed to patch the call at 0x{:X}: {}", source,
				*patched.hold_failed == detail::thread_inside
					? std::string("another thread stays inside it")
					: win::failed_with_code(patched.hold_failed_call, *patched.hold_failed));
		if (patched.flush_failed)
			logs::warn("the call at 0x{:X} is patched, but the processor may still run the old one: {}", source,
				win::failed_with_code("FlushInstructionCache", *patched.flush_failed));
		// The patch is in; code left writable is only a weaker page, worth a line in the log.
		if (patched.restore_failed)
			logs::warn("the code at 0x{:X} stays writable: {}", source,
				win::failed_with_code("VirtualProtect", *patched.restore_failed));
		return !patched.unprotect_failed && !patched.hold_failed;
	}

	void Trampoline::log_stats() const
	{
		const double percent = capacity ? static_cast<double>(used) / static_cast<double>(capacity) * 100.0 : 0.0;
		logs::debug("{} => {}B / {}B ({:05.2f}%)", name, used, capacity, percent);
	}

	void Trampoline::create(std::uint64_t size, const void* module)
	{
		// Without a module the block must reach the game's code, so it is sought near the end of
		// the executable's text. A given module is taken as the address to reach.
		std::uint64_t target = reinterpret_cast<std::uint64_t>(module);
		if (!module) {
			const auto& text = REL::Module::get().segment(REL::Segment::text_execute);
			target = text.address + text.size;
		}

		auto reserved = do_create(size, target);
		if (!reserved)
			report_fatal("failed to create trampoline");
		assign_memory(std::move(reserved), size);
	}

	win::unique_virtual Trampoline::do_create(std::uint64_t size, std::uint64_t address)
	{
		const auto query = [](std::uint64_t at) {
			auto region = win::query_memory(at);
			if (!region)
				logs::error("{}", win::failed_with_code("VirtualQuery", region.error));
			return region.value;
		};
		// Writable and executable for life, like the host's block: the stubs are written at
		// installation, after the block is reserved, and a page that holds only the plug-in's
		// jumps gains nothing from a protection toggled around each write.
		const auto reserve = [](std::uint64_t at, std::uint64_t bytes) -> void* {
			auto block = win::allocate_code(at, bytes);
			if (!block) {
				logs::warn("{}", win::failed_with_code("VirtualAlloc", block.error));
				return nullptr;
			}
			return block.value->release();
		};
		return win::unique_virtual(
			detail::find_free_block(size, address, win::allocation_granularity(), query, reserve));
	}

	namespace detail
	{
		namespace
		{
			// One locked exchange of the aligned word that holds the bytes: a thread running the code
			// fetches the whole word old or new. The word's other bytes are stored as they were read,
			// and the exchange reads again and retries if anything changed them meanwhile (another
			// plug-in patching beside the site), so no write of theirs is lost.
			void store_in_word(std::uint64_t address, const std::uint8_t* bytes, std::size_t count)
			{
				auto& word = *reinterpret_cast<std::uint64_t*>(address & ~std::uint64_t{ 7 });
				std::atomic_ref<std::uint64_t> shared(word);
				auto expected = shared.load(std::memory_order_relaxed);
				std::uint64_t merged = 0;
				do {
					merged = expected;
					std::memcpy(reinterpret_cast<std::uint8_t*>(&merged) + address % 8, bytes, count);
				} while (!shared.compare_exchange_weak(
					expected, merged, std::memory_order_release, std::memory_order_relaxed));
			}
		}

		patch_result patch_code(std::uint64_t address, const std::uint8_t* bytes, std::size_t count)
		{
			auto* code = reinterpret_cast<void*>(address);
			patch_result result;
			win::unprotect writable(code, count);
			if (!writable) {
				result.unprotect_failed = writable.error();
				return result;
			}
			// x86 keeps its code caches in step with stores, but Windows asks for the flush after
			// any write to code, and other processors and emulators may rely on it.
			if (in_one_word(address, count)) {
				store_in_word(address, bytes, count);
				result.flush_failed = win::flush_instruction_cache(code, count);
			} else {
				// Bytes across two words cannot change at once: no other thread runs while they do.
				const win::other_threads_held held(code, count);
				if (!held) {
					result.hold_failed = held.error();
					result.hold_failed_call = held.failed_call();
					return result;
				}
				std::memcpy(code, bytes, count);
				result.flush_failed = win::flush_instruction_cache(code, count);
			}
			if (!writable.restore())
				result.restore_failed = writable.error();
			return result;
		}
	}

	Trampoline& default_trampoline()
	{
		static Trampoline trampoline{ "Default Trampoline" };
		return trampoline;
	}
}
