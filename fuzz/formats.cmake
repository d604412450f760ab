cme_fuzzer(model_reader DEPS cme_formats)
cme_fuzzer(x_reader DEPS cme_formats)
