// The search tests' fixture catalogs, shared with the window tests.
#include "../catalogfixture.cpp"
