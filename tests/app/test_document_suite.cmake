# Documents, the colour picker, the splash and the credits.
grafivo_add_test(test_document_format test_document_format.cpp)
target_link_libraries(test_document_format PRIVATE grafivo_document)

grafivo_add_gui_test(test_document_dialog test_document_dialog.cpp)
target_link_libraries(test_document_dialog PRIVATE grafivo_app)

grafivo_add_gui_test(test_picker test_picker.cpp)
target_link_libraries(test_picker PRIVATE grafivo_app)

grafivo_add_gui_test(test_splash test_splash.cpp)
target_link_libraries(test_splash PRIVATE grafivo_app)

grafivo_add_gui_test(test_document_timer test_document_timer.cpp)
target_link_libraries(test_document_timer PRIVATE grafivo_app)
