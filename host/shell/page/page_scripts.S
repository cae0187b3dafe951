/* The page scripts, packed into the program as read-only data. */
        .section .rodata
        .global qf_bridge_js
        .global qf_bridge_js_end
        .global qf_link_opener_js
        .global qf_link_opener_js_end
qf_bridge_js:
        .incbin QF_BRIDGE_JS
qf_bridge_js_end:
        .byte 0
qf_link_opener_js:
        .incbin QF_LINK_OPENER_JS
qf_link_opener_js_end:
        .byte 0
#ifdef __ELF__
        .section .note.GNU-stack,"",@progbits
#endif
