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
   "layers": "1.3,3,17.5,10",
   "comment": "",
   "comment_print": true
  }
 ]
}