// The trampoline's bookkeeping: the block, its stubs and the branches through them.

#include "SFSE/Trampoline.h"

#include "DKUtil/Logger.h"
#include "diag/report.h"

#include <cstring>

namespace SFSE
{
	void Trampoline::assign_memory(void* new_block, std::size_t new_capacity, Releaser new_releaser)
	{
		if (new_block)
			std::memset(new_block, 0xCC, new_capacity);
		reset();
		releaser = std::move(new_releaser);
		block = static_cast<std::byte*>(new_block);
		capacity = new_capacity;
		used = 0;
		log_stats();
	}

	void Trampoline::reset()
	{
		if (block && releaser)
			releaser(block, capacity);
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

	void Trampoline::write_5branch(std::uint64_t source, std::uint64_t destination, std::uint8_t opcode)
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
		detail::patch_code(source, site_bytes.data(), site_bytes.size());
	}

	void Trampoline::log_stats() const
	{
		const double percent = capacity ? static_cast<double>(used) / static_cast<double>(capacity) * 100.0 : 0.0;
		logs::debug("{} => {}B / {}B ({:05.2f}%)", name, used, capacity, percent);
	}

	Trampoline& default_trampoline()
	{
		static Trampoline trampoline{ "Default Trampoline" };
		return trampoline;
	}
}
