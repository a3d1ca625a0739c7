{
 "app": "Liquefaction",
 "version": 2,
 "cases": [
  {
   "title": "サンプル",
   "M": 7.5,
   "gwl": 0.3,
   "accels": [
    150.0,
    200.0
   ],
   "split_gwl": false,
   "layers": [],
   "comment": "",
   "comment_print": true
  },
  {
   "title": "キーなし"
  }
 ]
}