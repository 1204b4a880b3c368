// raster.cpp
