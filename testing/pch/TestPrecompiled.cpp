// The translation unit of the target vrdx_test_pch (cmake/VrdxTargets.cmake), which compiles GoogleTest's header
// once into the precompiled header every test program reuses. It defines nothing.
