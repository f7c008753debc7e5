// The two game functions whose 5-byte calls the plug-in redirects. In assembly so that each call
// sits at its exact byte offset and nothing touches the four argument registers (rcx, rdx, r8,
// r9) on the way to the callee, which checks what it received.
//
// The callee of the first function lies below its call and the callee of the second above, so
// one site has a negative displacement and the other a positive one.
//
// The offsets are the build's (orvelline/game_facts.h): the plug-in and the check look for the
// calls where this places them.

#include "orvelline/game_facts.h"

	.intel_syntax noprefix
	.text

	.globl	standin_check_1_entry
	.p2align 4
standin_check_1_entry:
	jmp	standin_check_1

// Site 1: the call at its byte offset.
	.globl	standin_fast_travel_1
	.p2align 4
	.seh_proc standin_fast_travel_1
standin_fast_travel_1:
	sub	rsp, 40			// shadow space, and the stack 16-aligned at the call
	.seh_stackalloc 40
	.seh_endprologue
	.fill	ORVELLINE_CALL_SITE_1_OFFSET - (. - standin_fast_travel_1), 1, 0x90
	.globl	standin_site_1
standin_site_1:
	call	standin_check_1_entry
	.if standin_site_1 - standin_fast_travel_1 != ORVELLINE_CALL_SITE_1_OFFSET
	.error	"site 1 is not at its offset: the function's prologue is longer than the offset"
	.endif
	add	rsp, 40
	ret
	.seh_endproc

// Site 2: the call at its byte offset.
	.globl	standin_fast_travel_2
	.p2align 4
	.seh_proc standin_fast_travel_2
standin_fast_travel_2:
	sub	rsp, 40
	.seh_stackalloc 40
	.seh_endprologue
	.fill	ORVELLINE_CALL_SITE_2_OFFSET - (. - standin_fast_travel_2), 1, 0x90
	.globl	standin_site_2
standin_site_2:
	call	standin_check_2_entry
	.if standin_site_2 - standin_fast_travel_2 != ORVELLINE_CALL_SITE_2_OFFSET
	.error	"site 2 is not at its offset: the function's prologue is longer than the offset"
	.endif
	add	rsp, 40
	ret
	.seh_endproc

	.globl	standin_check_2_entry
	.p2align 4
standin_check_2_entry:
	jmp	standin_check_2
