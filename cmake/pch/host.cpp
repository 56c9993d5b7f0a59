// The source of a target that only hosts a precompiled header for other targets to reuse.
int collection_pch_host() { return 0; }
