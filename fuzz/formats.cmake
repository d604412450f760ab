cme_fuzzer(model_reader DEPS cme_formats)
