#include "SFSE/Trampoline.h"
#include "SFSE/TrampolineCode.h"
#include "log_capture.h"

#include <gtest/gtest.h>
#include <spdlog/sinks/stdout_sinks.h>
#include <spdlog/spdlog.h>

#include <windows.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

namespace
{
	using Bytes = std::vector<std::uint8_t>;
	using SFSE::Trampoline;

	Bytes bytes_at(const void* at, std::size_t count)
	{
		const auto* p = static_cast<const std::uint8_t*>(at);
		return Bytes(p, p + count);
	}

	Bytes concat(std::initializer_list<Bytes> parts)
	{
		Bytes out;
		for (const auto& part : parts)
			out.insert(out.end(), part.begin(), part.end());
		return out;
	}

	Bytes stub_for(std::uint64_t destination)
	{
		Bytes stub{ 0xFF, 0x25, 0, 0, 0, 0 };
		for (int i = 0; i < 8; ++i)
			stub.push_back(static_cast<std::uint8_t>(destination >> (8 * i)));
		return stub;
	}

	Bytes call_to(std::uint64_t site, const void* target)
	{
		const auto disp = static_cast<std::uint32_t>(reinterpret_cast<std::uint64_t>(target) - (site + 5));
		return { 0xE8, static_cast<std::uint8_t>(disp), static_cast<std::uint8_t>(disp >> 8),
			static_cast<std::uint8_t>(disp >> 16), static_cast<std::uint8_t>(disp >> 24) };
	}

	std::uint64_t address_of(const void* p) { return reinterpret_cast<std::uint64_t>(p); }

	// A fatal report's log entry goes to the child's standard error, where EXPECT_EXIT reads it.
	void log_to_stderr()
	{
		auto logger = std::make_shared<spdlog::logger>("fatal", std::make_shared<spdlog::sinks::stderr_sink_st>());
		logger->set_pattern("%v");
		spdlog::set_default_logger(logger);
	}

	// Code to patch and a block to hold the stubs, close enough for a rel32.
	alignas(16) std::uint8_t code[64];
	alignas(16) std::uint8_t block[64];
}

TEST(Trampoline, BranchesShareOneStubPerDestination)
{
	e2e::LogCapture log;
	std::memset(block, 0x5A, sizeof block);
	std::memset(code, 0x90, sizeof code);
	{
		Trampoline trampoline{ "Test Trampoline" };
		trampoline.assign_memory(block, 64);
		const std::uint64_t first = 0x00007FF812345678, second = 0x00007FF8ABCDEF00;
		trampoline.write_5branch(address_of(code), first, 0xE8);
		trampoline.write_5branch(address_of(code + 16), second, 0xE9);
		trampoline.write_5branch(address_of(code + 32), first, 0xE8);

		EXPECT_EQ(trampoline.used_bytes(), 28u);
		EXPECT_EQ(bytes_at(block, 64), concat({ stub_for(first), stub_for(second), Bytes(36, 0xCC) }));
		EXPECT_EQ(bytes_at(code, 5), call_to(address_of(code), block));
		Bytes jump = call_to(address_of(code + 16), block + 14);
		jump[0] = 0xE9;
		EXPECT_EQ(bytes_at(code + 16, 5), jump);
		EXPECT_EQ(bytes_at(code + 32, 5), call_to(address_of(code + 32), block));
		EXPECT_EQ(bytes_at(code + 5, 11), Bytes(11, 0x90)) << "bytes after a site stay";
	}
	EXPECT_EQ(log.lines(),
		(std::vector<std::string>{ "Test Trampoline => 0B / 64B (00.00%)", "Test Trampoline => 14B / 64B (21.88%)",
			"Test Trampoline => 28B / 64B (43.75%)" }));
}

TEST(Trampoline, FourStubsFillTheBlockAndAFifthIsFatal)
{
	Trampoline trampoline{ "Test Trampoline" };
	trampoline.assign_memory(block, 64);
	for (std::uint64_t i = 0; i < 4; ++i)
		trampoline.write_5branch(address_of(code + 8 * i), 0x1000 + i, 0xE8);
	EXPECT_EQ(trampoline.used_bytes(), 56u);
	EXPECT_EQ(bytes_at(block, 64),
		concat({ stub_for(0x1000), stub_for(0x1001), stub_for(0x1002), stub_for(0x1003), Bytes(8, 0xCC) }));

	// A destination that already has a stub needs no room.
	trampoline.write_5branch(address_of(code + 40), 0x1002, 0xE8);
	EXPECT_EXIT(
		{
			log_to_stderr();
			trampoline.write_5branch(address_of(code + 48), 0x1004, 0xE8);
		},
		testing::ExitedWithCode(1), "^Failed to handle allocation request\n$");
}

TEST(Trampoline, BranchBeforeAnyBlockIsFatal)
{
	EXPECT_EXIT(
		{
			log_to_stderr();
			Trampoline trampoline{ "Empty" };
			trampoline.write_5branch(address_of(code), 0x1000, 0xE8);
		},
		testing::ExitedWithCode(1), "^Failed to handle allocation request\n$");
}

namespace
{
	// A committed span of 128 KiB at the 64 KiB boundary at or below the address, or nothing;
	// freed at the end of the test.
	win::unique_virtual committed_at(std::uint64_t address)
	{
		const std::uint64_t base = address & ~0xFFFFull;
		return win::unique_virtual(
			::VirtualAlloc(reinterpret_cast<void*>(base), 0x20000, MEM_RESERVE | MEM_COMMIT, PAGE_EXECUTE_READWRITE));
	}
}

TEST(Trampoline, SiteReachesAStubExactlyTwoGiBAway)
{
	// A block with free address space two gibibytes either side of it.
	for (std::uint64_t stub = 0x300000000; stub < 0x300000000 + 0x100000000 * 16; stub += 0x100000000) {
		const std::uint64_t far_below = stub - 5 - 2147483647;  // displacement +2147483647
		const std::uint64_t far_above = stub + 2147483648 - 5;  // displacement -2147483648
		const auto stub_mem = committed_at(stub), below = committed_at(far_below), above = committed_at(far_above);
		if (!stub_mem || !below || !above)
			continue;

		Trampoline trampoline{ "Far" };
		trampoline.assign_memory(reinterpret_cast<void*>(stub), 64);
		trampoline.write_5branch(far_below, 0x1000, 0xE8);
		trampoline.write_5branch(far_above, 0x1000, 0xE8);
		EXPECT_EQ(bytes_at(reinterpret_cast<void*>(far_below), 5), (Bytes{ 0xE8, 0xFF, 0xFF, 0xFF, 0x7F }));
		EXPECT_EQ(bytes_at(reinterpret_cast<void*>(far_above), 5), (Bytes{ 0xE8, 0x00, 0x00, 0x00, 0x80 }));

		for (const std::uint64_t source : { far_below - 1, far_above + 1 }) {
			EXPECT_EXIT(
				{
					log_to_stderr();
					trampoline.write_5branch(source, 0x1000, 0xE8);
				},
				testing::ExitedWithCode(1), "^displacement is out of range\n$");
		}
		return;
	}
	GTEST_SKIP() << "no free address space for a block with both sites";
}

TEST(Trampoline, SiteWhoseProtectionCannotChangeStaysAndIsLogged)
{
	// Reserved near the block without being committed: VirtualProtect refuses it.
	alignas(16) static std::uint8_t near_block[64];
	void* reserved = Trampoline::do_create(0x10000, address_of(near_block)).release();
	ASSERT_NE(reserved, nullptr);
	ASSERT_TRUE(::VirtualFree(reserved, 0x10000, MEM_DECOMMIT));
	const auto site = address_of(reserved);
	e2e::LogCapture log;
	{
		Trampoline trampoline{ "Test Trampoline" };
		trampoline.assign_memory(near_block, 64);
		if (!SFSE::detail::branch_displacement(site, address_of(near_block)))
			GTEST_SKIP() << "reserved memory lies out of reach of the test's block";
		trampoline.write_5branch(site, 0x1000, 0xE8);
		EXPECT_EQ(bytes_at(near_block, 14), stub_for(0x1000)) << "the stub is written all the same";
	}
	::VirtualFree(reserved, 0, MEM_RELEASE);
	const auto lines = log.lines();
	ASSERT_EQ(lines.size(), 3u);
	// The code of the failed call itself, with the system's text for it.
	const auto expected = fmt::format(
		"failed to patch the call at 0x{:X}: {}", site, win::failed_with_code("VirtualProtect", ERROR_INVALID_ADDRESS));
	EXPECT_EQ(lines[2], expected);
}

TEST(Trampoline, OwnBlockIsExecutableNearTheTargetAndGivenBack)
{
	const auto target = address_of(reinterpret_cast<const void*>(&SFSE::default_trampoline));
	const void* reserved = nullptr;
	{
		Trampoline trampoline{ "Own" };
		trampoline.create(64, reinterpret_cast<const void*>(target));
		reserved = trampoline.block_start();
		ASSERT_NE(reserved, nullptr);
		EXPECT_EQ(trampoline.capacity_bytes(), 64u);
		EXPECT_TRUE(SFSE::detail::branch_displacement(target, address_of(reserved)).has_value());
		EXPECT_EQ(bytes_at(reserved, 64), Bytes(64, 0xCC));
		MEMORY_BASIC_INFORMATION mbi{};
		ASSERT_NE(::VirtualQuery(reserved, &mbi, sizeof mbi), 0u);
		EXPECT_EQ(mbi.Protect, static_cast<DWORD>(PAGE_EXECUTE_READWRITE));
	}
	MEMORY_BASIC_INFORMATION mbi{};
	ASSERT_NE(::VirtualQuery(reserved, &mbi, sizeof mbi), 0u);
	EXPECT_EQ(mbi.State, static_cast<DWORD>(MEM_FREE)) << "the destructor releases an own block";
}

TEST(Trampoline, ReassignmentFreesAnOwnBlockOnlyAndForgetsItsStubs)
{
	const auto state_of = [](const void* at) {
		MEMORY_BASIC_INFORMATION mbi{};
		return ::VirtualQuery(at, &mbi, sizeof mbi) ? mbi.State : 0;
	};
	const auto reserve = [] { return Trampoline::do_create(64, address_of(code)); };
	auto own = reserve(), other = reserve();
	ASSERT_TRUE(own && other);
	void* const own_start = own.get();
	void* const other_start = other.get();
	{
		Trampoline trampoline{ "Test Trampoline" };
		trampoline.assign_memory(std::move(own), 64);
		trampoline.write_5branch(address_of(code), 0x1000, 0xE8);
		trampoline.assign_memory(block, 64);
		EXPECT_EQ(state_of(own_start), static_cast<DWORD>(MEM_FREE)) << "the own block is freed on reassignment";
		EXPECT_EQ(trampoline.used_bytes(), 0u);
		// The old stub is forgotten: the same destination takes a new one in the new block.
		trampoline.write_5branch(address_of(code), 0x1000, 0xE8);
		EXPECT_EQ(bytes_at(code, 5), call_to(address_of(code), block));
		trampoline.assign_memory(std::move(other), 64);
		EXPECT_EQ(bytes_at(block, 14), stub_for(0x1000)) << "a borrowed block is left as it is";
		trampoline.reset();
		EXPECT_EQ(state_of(other_start), static_cast<DWORD>(MEM_FREE)) << "reset frees the own block";
	}
}

TEST(Trampoline, PatchCodeWritesFlushesAndPutsTheProtectionBackOrSaysWhichStepFailed)
{
	void* const page = ::VirtualAlloc(nullptr, 0x1000, MEM_COMMIT | MEM_RESERVE, PAGE_EXECUTE_READ);
	void* const reserved = ::VirtualAlloc(nullptr, 0x1000, MEM_RESERVE, PAGE_NOACCESS);
	ASSERT_TRUE(page && reserved);
	const std::uint8_t site[] = { 0xE8, 0x78, 0x56, 0x34, 0x12 };

	const auto written = SFSE::detail::patch_code(address_of(page), site, sizeof site);
	EXPECT_FALSE(written.unprotect_failed || written.flush_failed || written.restore_failed);
	EXPECT_EQ(bytes_at(page, sizeof site), Bytes(std::begin(site), std::end(site)));
	MEMORY_BASIC_INFORMATION mbi{};
	ASSERT_NE(::VirtualQuery(page, &mbi, sizeof mbi), 0u);
	EXPECT_EQ(mbi.Protect, static_cast<DWORD>(PAGE_EXECUTE_READ)) << "the old protection is back";

	// Reserved, not committed: the protection cannot be lifted, and nothing else is tried.
	const auto refused = SFSE::detail::patch_code(address_of(reserved), site, sizeof site);
	EXPECT_EQ(refused.unprotect_failed, std::optional<win::error_code>(ERROR_INVALID_ADDRESS));
	EXPECT_FALSE(refused.flush_failed || refused.restore_failed);

	::VirtualFree(page, 0, MEM_RELEASE);
	::VirtualFree(reserved, 0, MEM_RELEASE);
}

namespace
{
	// A function whose one call lies at `site` bytes into it, after nops: it makes room for the
	// callee's shadow space and keeps the stack aligned, calls, and returns the callee's answer.
	// It calls the old target, which answers 1, beside it; the new one, which answers 2, lies in a
	// block far below, so the two calls differ in every byte of their displacements, and a call
	// half of one and half of the other leads into memory that holds no function.
	struct CallingCode
	{
		win::unique_virtual block, far_block;
		std::uint8_t* start = nullptr;
		std::uint64_t site = 0;
		Bytes old_call, new_call;

		int (*function() const)() { return reinterpret_cast<int (*)()>(start); }
	};

	CallingCode calling_code(std::size_t site)
	{
		CallingCode code;
		code.block = Trampoline::do_create(0x1000, address_of(block));
		if (!code.block)
			return code;
		code.start = static_cast<std::uint8_t*>(code.block.get());
		code.site = address_of(code.start) + site;
		code.far_block = Trampoline::do_create(0x1000, code.site);
		if (!code.far_block)
			return {};
		auto* const old_target = code.start + 0x800;
		auto* const new_target = static_cast<std::uint8_t*>(code.far_block.get()) + 0x123;
		const std::uint8_t answer_1[] = { 0xB8, 1, 0, 0, 0, 0xC3 }, answer_2[] = { 0xB8, 2, 0, 0, 0, 0xC3 };
		std::memcpy(old_target, answer_1, sizeof answer_1);
		std::memcpy(new_target, answer_2, sizeof answer_2);
		code.old_call = call_to(code.site, old_target);
		code.new_call = call_to(code.site, new_target);

		Bytes bytes(site - 4, 0x90);
		bytes.insert(bytes.end(), { 0x48, 0x83, 0xEC, 0x28 });  // sub rsp, 40
		bytes.insert(bytes.end(), code.old_call.begin(), code.old_call.end());
		bytes.insert(bytes.end(), { 0x48, 0x83, 0xC4, 0x28, 0xC3 });  // add rsp, 40; ret
		std::memcpy(code.start, bytes.data(), bytes.size());
		DWORD previous = 0;
		::VirtualProtect(code.start, 0x1000, PAGE_EXECUTE_READ, &previous);
		return code;
	}

	bool written_cleanly(const SFSE::detail::patch_result& result)
	{
		return !result.unprotect_failed && !result.hold_failed && !result.flush_failed && !result.restore_failed;
	}
}

TEST(Trampoline, ARunningThreadSeesTheOldCallOrTheNewOneWhereverTheSiteLies)
{
	const struct
	{
		const char* name;
		std::size_t site;  // its offset in the code, which starts on a page
		int writes;        // fewer where each write holds every other thread of the process
	} rows[] = {
		{ .name = "at the start of a word", .site = 8, .writes = 20000 },
		{ .name = "at the end of a word", .site = 11, .writes = 20000 },
		{ .name = "one byte into the next word", .site = 12, .writes = 400 },
		{ .name = "across two words", .site = 14, .writes = 400 },
	};
	for (const auto& row : rows) {
		SCOPED_TRACE(row.name);
		const auto code = calling_code(row.site);
		ASSERT_TRUE(code.block);
		const auto &old_call = code.old_call, &new_call = code.new_call;
		for (std::size_t i = 1; i < 5; ++i)
			ASSERT_NE(old_call[i], new_call[i]) << "the calls must differ in displacement byte " << i;

		std::atomic<bool> stop{ false };
		std::atomic<std::int64_t> olds{ 0 }, news{ 0 }, others{ 0 };
		std::thread runner([&] {
			const auto function = code.function();
			while (!stop.load(std::memory_order_relaxed)) {
				const int answer = function();
				(answer == 1 ? olds : answer == 2 ? news : others).fetch_add(1, std::memory_order_relaxed);
			}
		});
		while (olds.load() == 0)
			std::this_thread::yield();
		int failed_writes = 0;
		for (int i = 0; i < row.writes; ++i) {
			const auto& bytes = i % 2 ? old_call : new_call;
			failed_writes += !written_cleanly(SFSE::detail::patch_code(code.site, bytes.data(), bytes.size()));
			if (i % 50 == 0)
				std::this_thread::yield();
		}
		const auto news_seen = news.load();
		stop = true;
		runner.join();

		EXPECT_EQ(failed_writes, 0);
		EXPECT_EQ(others.load(), 0) << "a call that was neither";
		EXPECT_GT(news_seen, 0) << "the runner never saw the new call";
		EXPECT_EQ(bytes_at(code.start + row.site, 5), old_call);
		EXPECT_EQ(bytes_at(code.start + row.site - 4, 4), (Bytes{ 0x48, 0x83, 0xEC, 0x28 })) << "bytes before stay";
		EXPECT_EQ(bytes_at(code.start + row.site + 5, 5), (Bytes{ 0x48, 0x83, 0xC4, 0x28, 0xC3 }))
			<< "bytes after stay";
	}
}

TEST(Trampoline, SiteAcrossTwoWordsStaysWhileAThreadStaysInsideIt)
{
	const auto code = calling_code(14);
	ASSERT_TRUE(code.block);
	// Never started, so its next instruction stays in the middle of the call.
	DWORD id = 0;
	const win::unique_handle thread(::CreateThread(
		nullptr, 0, [](void*) -> DWORD { return 0; }, nullptr, CREATE_SUSPENDED, &id));
	ASSERT_TRUE(thread);
	CONTEXT context{};
	context.ContextFlags = CONTEXT_CONTROL;
	ASSERT_TRUE(::GetThreadContext(thread.get(), &context));
	context.Rip = code.site + 2;
	ASSERT_TRUE(::SetThreadContext(thread.get(), &context));

	const auto refused = SFSE::detail::patch_code(code.site, code.new_call.data(), code.new_call.size());
	EXPECT_EQ(refused.hold_failed, std::optional<win::error_code>(ERROR_BUSY));
	EXPECT_EQ(bytes_at(code.start + 14, 5), code.old_call);
	{
		e2e::LogCapture log;
		Trampoline trampoline{ "Test Trampoline" };
		trampoline.assign_memory(static_cast<std::uint8_t*>(code.far_block.get()) + 0x400, 64);
		trampoline.write_5branch(code.site, 0x1000, 0xE8);
		const auto lines = log.lines();
		ASSERT_FALSE(lines.empty());
		EXPECT_EQ(
			lines.back(), fmt::format("failed to patch the call at 0x{:X}: another thread stays inside it", code.site));
	}
	EXPECT_EQ(bytes_at(code.start + 14, 5), code.old_call) << "through the trampoline as well";
	MEMORY_BASIC_INFORMATION mbi{};
	ASSERT_NE(::VirtualQuery(code.start, &mbi, sizeof mbi), 0u);
	EXPECT_EQ(mbi.Protect, static_cast<DWORD>(PAGE_EXECUTE_READ)) << "the old protection is back";
	DWORD suspended = ::ResumeThread(thread.get());
	EXPECT_EQ(suspended, 1u) << "the thread is resumed as often as it was suspended";
	::SuspendThread(thread.get());
	::TerminateThread(thread.get(), 0);
}
