cme_fuzzer(clipboard_block DEPS cme_edit)
