/*
 * Makes the marked symbols visible outside the platform's shared library.
 */
#pragma once

#define VEXADIL_PLATFORM_API __attribute__((visibility("default")))
