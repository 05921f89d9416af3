/*
 * Keeps marked symbols exported even when a build hides them by default.
 */
#pragma once

#define VEXADIL_API __attribute__((visibility("default")))
