// The one source of pairloom_test_pch, whose precompiled Qt headers the tests of a folder reuse.
