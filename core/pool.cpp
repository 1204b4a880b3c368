// pool.cpp
