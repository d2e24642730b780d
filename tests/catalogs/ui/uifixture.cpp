// The catalog folders of the domain tests, for the window tests too.

#include "../catalogfixture.cpp"
