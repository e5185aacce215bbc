#include "app/KestrovaApp.h"

CKestrovaApp theApp;
